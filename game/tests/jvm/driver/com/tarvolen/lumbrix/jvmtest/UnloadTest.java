package com.tarvolen.lumbrix.jvmtest;

import java.io.IOException;
import java.lang.ref.WeakReference;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;

import static com.tarvolen.lumbrix.jvmtest.JvmCase.check;

/**
 * The library loaded by a class loader that is then dropped and collected, the engine still
 * running: the JVM unloads the library, whose JNI_OnUnload must stop every thread of its own
 * first, or the code they run is gone. Then the same again in a new loader, where the engine
 * starts afresh and is stopped before the loader goes. The JVM goes on all the while.
 * Properties: lumbrix.library (the library's file), lumbrix.sessionClassPath (the engine's
 * jar, the recording host's and the session's, for the loader), lumbrix.assets.
 */
public final class UnloadTest {
    private static final long PATIENCE_NANOS = 30_000_000_000L;

    private UnloadTest() {}

    public static void main(String[] args) throws Exception {
        Path work = Files.createTempDirectory("lumbrix-unload-");
        try {
            for (boolean stop : new boolean[] {false, true}) {
                WeakReference<ClassLoader> loader = session(work.resolve(stop ? "b" : "a"), stop);
                waitFor(() -> {
                    System.gc();
                    return loader.get() == null;
                }, "the class loader was collected");
                waitFor(() -> ownThreads().isEmpty(),
                        "the library's threads stopped when it was unloaded");
                // Code unmapped under a running thread would have brought the JVM down by now.
                Thread.sleep(1000);
                check(ownThreads().isEmpty(), "no thread of the library came back");
            }
        } finally {
            JvmCase.deleteTree(work);
        }
        System.out.println("PASS unload");
    }

    private static WeakReference<ClassLoader> session(Path data, boolean stop) throws Exception {
        List<URL> jars = new ArrayList<>();
        for (String jar : System.getProperty("lumbrix.sessionClassPath").split(":")) {
            jars.add(Path.of(jar).toUri().toURL());
        }
        try (URLClassLoader loader = new URLClassLoader(jars.toArray(new URL[0]),
                ClassLoader.getPlatformClassLoader())) {
            Class<?> session = Class.forName("com.tarvolen.lumbrix.jvmtest.unload.Session", true,
                    loader);
            session.getMethod("run", String.class, String.class, String.class, boolean.class)
                    .invoke(null, System.getProperty("lumbrix.library"),
                            System.getProperty("lumbrix.assets"), data.toString(), stop);
            check(stop || !ownThreads().isEmpty(), "the engine's threads run");
            return new WeakReference<>(loader);
        }
    }

    /** The threads the library starts: its loader and HTTP worker, SDL's audio thread. */
    private static List<String> ownThreads() throws IOException {
        List<String> own = new ArrayList<>();
        try (Stream<Path> tasks = Files.list(Path.of("/proc/self/task"))) {
            for (Path task : tasks.toList()) {
                try {
                    String name = Files.readString(task.resolve("comm")).trim();
                    if (name.startsWith("lumbrix-") || name.startsWith("SDL")) {
                        own.add(name);
                    }
                } catch (IOException gone) {
                    // ended while we looked
                }
            }
        }
        return own;
    }

    private interface Condition {
        boolean holds() throws Exception;
    }

    private static void waitFor(Condition condition, String what) throws Exception {
        long end = System.nanoTime() + PATIENCE_NANOS;
        while (!condition.holds()) {
            check(System.nanoTime() < end, "in time: " + what);
            Thread.sleep(50);
        }
    }

}
