package com.tarvolen.lumbrix.jvmtest;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * What the JVM cases share: one case a process, run on a thread named "engine" (the
 * library is loaded on the main thread and the engine driven from another, as an activity's
 * GL thread drives it), checks that fail the case, and child JVMs for cases that read what the
 * library writes on standard error.
 */
final class JvmCase {
    /** 2024-03-15 12:00 UTC: the more-games button's open day has passed. */
    static final long EPOCH = 1710504000L;
    static final String ENGINE_THREAD = "engine";

    interface Body {
        void run(Path work) throws Exception;
    }

    private JvmCase() {}

    /** Runs the case in a fresh folder, prints PASS or FAIL with the name, exits 1 on FAIL. */
    static void main(String name, Body body) throws Exception {
        System.loadLibrary("lumbrix");
        Path work = Files.createTempDirectory("lumbrix-jvm-");
        Throwable[] failure = new Throwable[1];
        Thread engine = new Thread(() -> {
            try {
                body.run(work);
            } catch (Throwable t) {
                failure[0] = t;
            }
        }, ENGINE_THREAD);
        HostCalls.setEngineThread(engine);
        engine.start();
        engine.join();
        deleteTree(work);
        if (failure[0] != null) {
            System.out.println("FAIL " + name);
            failure[0].printStackTrace(System.out);
            System.exit(1);
        }
        System.out.println("PASS " + name);
    }

    static String assets() {
        return System.getProperty("lumbrix.assets");
    }

    static void check(boolean ok, String what) {
        if (!ok) {
            throw new AssertionError(what);
        }
    }

    static long count(List<String> lines, String line) {
        return lines.stream().filter(line::equals).count();
    }

    /** The tutorial's two pens: three sends win it. */
    static void winTutorial() {
        for (int i = 0; i < 3; ++i) {
            Phone.drag(230, 241, 645, 250);
            Phone.waitSeconds(5);
        }
    }

    static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) {
                Files.deleteIfExists(p);
            }
        }
    }

    /** What a child JVM printed, and how it ended. */
    record Child(int exitCode, String out, List<String> err) {}

    /**
     * Runs {@code mainClass} with {@code args} in a child JVM like this one (its JNI checks,
     * library path, class path and properties), in {@code work}.
     */
    static Child runChild(Path work, String mainClass, String... args) throws Exception {
        String java = ProcessHandle.current().info().command().orElseThrow();
        List<String> command = new ArrayList<>(List.of(java, "-Xcheck:jni"));
        for (String property : List.of("java.library.path", "lumbrix.assets")) {
            command.add("-D" + property + "=" + System.getProperty(property));
        }
        command.addAll(List.of("-cp", System.getProperty("java.class.path"), mainClass));
        command.addAll(List.of(args));
        Path out = work.resolve("child-out.txt");
        Path err = work.resolve("child-err.txt");
        Process child = new ProcessBuilder(command).redirectOutput(out.toFile())
                .redirectError(err.toFile()).start();
        if (!child.waitFor(300, TimeUnit.SECONDS)) {
            child.destroyForcibly();
            throw new AssertionError("the child " + String.join(" ", args) + " did not end");
        }
        return new Child(child.exitValue(), Files.readString(out, StandardCharsets.ISO_8859_1),
                Files.readAllLines(err, StandardCharsets.ISO_8859_1));
    }
}
