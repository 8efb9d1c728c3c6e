package com.tarvolen.lumbrix.jvmtest;

import com.tarvolen.lumbrix.engine.EngineBridge;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.locks.LockSupport;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

import static com.tarvolen.lumbrix.jvmtest.JvmCase.EPOCH;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.ENGINE_THREAD;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.assets;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.check;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.count;

/**
 * The contract a phone's activity needs, in a real JVM under -Xcheck:jni: calls from threads
 * other than the engine's, the engine stopped and started again and again in one process,
 * hostile strings and folders at the edge, and the pixels of the surface the engine fills.
 */
public final class ContractTest {
    private static final int WIDTH = 960; // the surface of these cases: one pixel a unit
    private static final int HEIGHT = 540;
    private static final List<String> REFUSED = List.of("nativeStep", "nativeDumpScene");
    private static final int HOST_THREADS = 8;

    private final Path work;

    private ContractTest(Path work) {
        this.work = work;
    }

    public static void main(String[] args) throws Exception {
        JvmCase.main(args[0], work -> new ContractTest(work).run(args[0]));
    }

    private void run(String name) throws Exception {
        switch (name) {
            case "stress" -> stress();
            case "stress-child" -> stressChild();
            case "cycles" -> cycles();
            case "bad-input" -> badInput();
            case "bad-input-child" -> badInputChild();
            case "draw" -> draw();
            default -> throw new AssertionError("no case " + name);
        }
    }

    // --- threads ---

    /**
     * Eight host threads call touches, frames, the back key and scene dumps while the engine's
     * thread runs its frames: the input arrives, the rest is refused once per thread, and
     * every host call still comes on the engine's thread.
     */
    private void stress() throws Exception {
        JvmCase.Child child = JvmCase.runChild(work, ContractTest.class.getName(), "stress-child");
        String err = String.join("\n", child.err());
        check(child.exitCode() == 0 && child.out().contains("PASS stress-child"),
                "the child passed:\n" + child.out() + err);
        for (int t = 0; t < HOST_THREADS; ++t) {
            for (String entry : REFUSED) {
                String line = "EngineBridge." + entry + ": called on thread \"host-" + t
                        + "\", which is not the engine's thread \"" + ENGINE_THREAD
                        + "\"; refused (said once for this thread)";
                check(count(child.err(), line) == 1, "once on stderr: " + line);
            }
        }
        check(child.err().stream().noneMatch(l -> l.contains("refused") && l.contains("nativeTouch")
                || l.contains("nativeKeyBack") && l.contains("refused")),
                "touches and keys are queued, not refused:\n" + err);
        // A busy machine may let the hosts fill the queue before the engine's thread steps: what
        // does not fit is dropped, said once until the queue is empty again, and a dropped back
        // key counts as not taken.
        boolean dropped = !child.out().contains("dropped back keys: 0\n");
        check(!dropped || count(child.err(), OVERFLOW) >= 1, "a dropped key is said:\n" + err);
    }

    private static final String OVERFLOW = "EngineBridge: 1024 inputs are waiting for the engine's "
            + "thread to step; more are dropped until it does";
    private static final AtomicInteger droppedKeys = new AtomicInteger();

    private void stressChild() throws Exception {
        Path data = work.resolve("data");
        check(EngineBridge.nativeStart(assets(), data.toString(), work.resolve("log.txt").toString(),
                WIDTH, HEIGHT, EPOCH), "nativeStart");
        long seconds = Long.getLong("lumbrix.stressSeconds", 20);
        AtomicBoolean done = new AtomicBoolean();
        List<Thread> hosts = new ArrayList<>();
        List<Throwable> failures = new ArrayList<>();
        for (int t = 0; t < HOST_THREADS; ++t) {
            Random random = new Random(t);
            Thread host = new Thread(() -> {
                try {
                    while (!done.get()) {
                        hostCall(random);
                        LockSupport.parkNanos(200_000);
                    }
                } catch (Throwable e) {
                    synchronized (failures) {
                        failures.add(e);
                    }
                }
            }, "host-" + t);
            hosts.add(host);
            host.start();
        }
        int[] pixels = new int[WIDTH * HEIGHT];
        int[] rects = new int[64 * 4];
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        for (long frame = 0; System.nanoTime() < end; ++frame) {
            check(EngineBridge.nativeStep(1), "the game runs on");
            check(EngineBridge.nativeDraw(pixels, WIDTH, HEIGHT, rects) >= 0, "a frame drawn");
            if (frame % 120 == 0) {
                String scene = EngineBridge.nativeDumpScene();
                check(scene.startsWith("{") && scene.trim().endsWith("}"), "a whole scene dump");
            }
            LockSupport.parkNanos(2_000_000);
        }
        done.set(true);
        for (Thread host : hosts) {
            host.join();
        }
        check(failures.isEmpty(), "the host threads' checks: " + failures);
        EngineBridge.nativeStep(120); // what is still queued, and a transition that ran
        check(HostCalls.offThread().isEmpty(), "host calls off the engine thread: "
                + HostCalls.offThread());
        check(EngineBridge.nativeStop(), "nativeStop");
        // What the random play saved opens again, as a later launch of the game.
        check(EngineBridge.nativeStart(assets(), data.toString(), null, WIDTH, HEIGHT, EPOCH),
                "a start on the store the random play left");
        EngineBridge.nativeStep(30);
        check(EngineBridge.nativeDumpScene().contains("\"HomeLayer\""), "the home screen");
        check(EngineBridge.nativeStop(), "nativeStop");
        System.out.println("dropped back keys: " + droppedKeys.get());
    }

    private static void hostCall(Random random) {
        switch (random.nextInt(4)) {
            case 0 -> EngineBridge.nativeTouch(random.nextInt(4), random.nextFloat() * WIDTH,
                    random.nextFloat() * HEIGHT);
            case 1 -> check(EngineBridge.nativeStep(1), "a refused step says the game runs");
            case 2 -> {
                if (!EngineBridge.nativeKeyBack()) {
                    droppedKeys.incrementAndGet(); // the queue was full
                }
            }
            default -> check(EngineBridge.nativeDumpScene().isEmpty(), "no dump off the thread");
        }
    }

    // --- the lifecycle ---

    /**
     * A hundred stops and starts, as a phone re-creates its activity: nothing left behind
     * (threads, descriptors), each start a fresh launch that reads the store again. Two data
     * folders in turn: one whose tutorial was won, one that stays at the first launch's
     * progress, so that a start that kept the other folder's progress shows.
     */
    private void cycles() throws Exception {
        Path won = work.resolve("won");
        Path fresh = work.resolve("fresh");
        Path log = work.resolve("log.txt");
        start(won, log);
        Phone.tap(480, 222);
        Phone.waitSeconds(1);
        JvmCase.winTutorial();
        check(EngineBridge.nativeDumpScene().contains("\"WinLayer\""), "the tutorial was won");
        check(EngineBridge.nativeStop(), "nativeStop");
        HostCalls.take();
        List<String> threadsBefore = threadNames();
        long fdsBefore = descriptors();
        boolean sawLoader = false;
        boolean sawHttp = false;
        for (int cycle = 0; cycle < 100; ++cycle) {
            boolean tutorialWon = cycle % 2 == 1;
            start(tutorialWon ? won : fresh, log);
            if (cycle % 10 < 2) {
                // A frame on the screen, as a phone's view draws one: pictures of the next
                // screens are loaded ahead only once the first frame is up.
                check(EngineBridge.nativeDraw(new int[Phone.WIDTH * Phone.HEIGHT], Phone.WIDTH,
                              Phone.HEIGHT, new int[64 * 4]) >= 0,
                        "cycle " + cycle + ": a frame drawn");
                Phone.tap(900, 270); // more games: the list is asked for over HTTP
                Phone.waitSeconds(0.5);
                EngineBridge.nativeKeyBack();
                Phone.waitSeconds(1);
                Phone.tap(480, 222); // continue
                Phone.waitSeconds(1);
                String scene = EngineBridge.nativeDumpScene();
                check(scene.contains("\"Lumbrix\""), "cycle " + cycle + ": a battle");
                check(scene.contains("word/hand") != tutorialWon, "cycle " + cycle + ": the "
                        + (tutorialWon ? "first level after the won tutorial" : "tutorial"));
                List<String> running = threadNames();
                sawLoader |= running.contains("lumbrix-loader");
                sawHttp |= running.contains("lumbrix-http");
            }
            check(EngineBridge.nativeStop(), "cycle " + cycle + ": nativeStop");
            check(threadNames().equals(threadsBefore), "cycle " + cycle + ": threads "
                    + threadNames() + ", before " + threadsBefore);
            check(descriptors() == fdsBefore, "cycle " + cycle + ": " + descriptors()
                    + " open descriptors, before " + fdsBefore + ": " + descriptorTargets());
            // The store, the log and the data folder's lock are let go: another game may
            // take the folder.
            check(descriptorTargets().stream().noneMatch(t -> t.startsWith(work.toString())),
                    "cycle " + cycle + ": files of the run still open: " + descriptorTargets());
        }
        check(sawLoader && sawHttp, "the counts saw the library's own threads while it ran");
        check(count(HostCalls.take(), "getOpenday") == 100, "every start asked for the day");
    }

    private static void start(Path data, Path log) {
        check(EngineBridge.nativeStart(assets(), data.toString(), log.toString(), Phone.WIDTH,
                Phone.HEIGHT, EPOCH), "nativeStart on " + data);
        EngineBridge.nativeStep(30);
    }

    /** The process's threads by name, sorted (the JVM's own stay as they are). */
    private static List<String> threadNames() throws IOException {
        List<String> names = new ArrayList<>();
        try (Stream<Path> tasks = Files.list(Path.of("/proc/self/task"))) {
            for (Path task : tasks.toList()) {
                try {
                    names.add(Files.readString(task.resolve("comm")).trim());
                } catch (IOException gone) {
                    // a thread that ended while we looked
                }
            }
        }
        names.sort(null);
        return names;
    }

    private static long descriptors() throws IOException {
        try (Stream<Path> fds = Files.list(Path.of("/proc/self/fd"))) {
            return fds.count();
        }
    }

    private static List<String> descriptorTargets() throws IOException {
        List<String> out = new ArrayList<>();
        try (Stream<Path> fds = Files.list(Path.of("/proc/self/fd"))) {
            for (Path fd : fds.toList()) {
                try {
                    out.add(Files.readSymbolicLink(fd).toString());
                } catch (IOException gone) {
                    // the listing's own descriptor
                }
            }
        }
        return out;
    }

    // --- hostile input at the edge ---

    private void badInput() throws Exception {
        JvmCase.Child child =
                JvmCase.runChild(work, ContractTest.class.getName(), "bad-input-child");
        String err = String.join("\n", child.err());
        check(child.exitCode() == 0 && child.out().contains("PASS bad-input-child"),
                "the child passed:\n" + child.out() + err);
        for (String line : List.of(
                "EngineBridge.nativeStart: the data folder holds the character U+0000, which no "
                        + "file name may; refused",
                "EngineBridge.nativeStart: the assets folder holds the character U+0000, which no "
                        + "file name may; refused",
                "EngineBridge.nativeStart: the log file holds the character U+0000, which no "
                        + "file name may; refused",
                "EngineBridge.nativeScreenshot: the file name holds the character U+0000, which "
                        + "no file name may; refused",
                "EngineBridge.nativeStart: the engine runs already (on thread \"engine\"); "
                        + "nativeStop first",
                "EngineBridge.nativeStop: the engine is not running (nativeStart first); ignored",
                "EngineBridge.nativeStart: a surface of 0 x 540 pixels cannot be drawn",
                "EngineBridge.nativeStart: a surface of 20000 x 540 pixels cannot be drawn")) {
            check(count(child.err(), line) == 1, "once on stderr: " + line + "\n" + err);
        }
        for (String cause : List.of("does not exist", "is empty", "is not a folder of assets",
                "holds no game assets (no dy_sy.json)")) {
            check(child.err().stream().filter(l -> l.startsWith("EngineBridge.nativeStart: ")
                    && l.endsWith(cause)).count() == 1, "once on stderr: ... " + cause);
        }
    }

    private void badInputChild() throws Exception {
        Path data = work.resolve("data");
        Path victim = work.resolve("victim.txt");
        Files.writeString(victim, "the host's own file");
        Path emptyAssets = Files.createDirectory(work.resolve("empty"));
        Path otherAssets = Files.createDirectory(work.resolve("other"));
        Files.writeString(otherAssets.resolve("readme.txt"), "not the game's");
        String[][] refused = {
            {assets(), victim + "\u0000/data", null},
            {assets() + "\u0000/more", data.toString(), null},
            {assets(), data.toString(), work + "/log\u0000.txt"},
            {work.resolve("missing").toString(), data.toString(), null},
            {emptyAssets.toString(), data.toString(), null},
            {victim.toString(), data.toString(), null},
            {otherAssets.toString(), data.toString(), null},
        };
        for (String[] start : refused) {
            check(!EngineBridge.nativeStart(start[0], start[1], start[2], WIDTH, HEIGHT, EPOCH),
                    "refused: " + String.join(" | ", List.of(start[0], start[1])));
            check(!EngineBridge.nativeStartProblem().isEmpty(), "the problem is told");
        }
        check(!EngineBridge.nativeStart(assets(), data.toString(), null, 0, HEIGHT, EPOCH)
                        && !EngineBridge.nativeStart(assets(), data.toString(), null, 20000,
                                HEIGHT, EPOCH), "sizes as before");
        check(Files.readString(victim).equals("the host's own file"), "the host's file is as it was");
        check(!Files.exists(data), "no data folder made by a refused start");
        check(!Files.exists(work.resolve("log")), "no file cut at U+0000");

        // Failed starts leave nothing behind: the next one works, and only one runs.
        check(EngineBridge.nativeStart(assets(), data.toString(), null, WIDTH, HEIGHT, EPOCH),
                "a start after the failed ones");
        check(EngineBridge.nativeStartProblem().isEmpty(), "no problem after a good start");
        check(!EngineBridge.nativeStart(assets(), data.toString(), null, WIDTH, HEIGHT, EPOCH),
                "a second engine is refused");
        EngineBridge.nativeStep(30);
        check(!EngineBridge.nativeScreenshot(work + "/shot\u0000.png"), "no shot cut at U+0000");
        check(!Files.exists(work.resolve("shot")), "no file named by the cut path");
        check(EngineBridge.nativeDraw(new int[10], WIDTH, HEIGHT, new int[4]) == -1,
                "pixels too few for the surface");
        check(EngineBridge.nativeStop(), "nativeStop");
        check(!EngineBridge.nativeStop(), "nothing more to stop");
        check(EngineBridge.nativeStart(assets(), data.toString(), null, WIDTH, HEIGHT, EPOCH),
                "started again");
        check(EngineBridge.nativeStop(), "nativeStop");
    }

    // --- the pixel surface ---

    /**
     * The pixels nativeDraw puts in the host's array, a frame whole and then only what changed,
     * are the frame's, as the screenshot of the same moment has them.
     */
    private void draw() throws Exception {
        Path data = work.resolve("data");
        check(EngineBridge.nativeStart(assets(), data.toString(), null, WIDTH, HEIGHT, EPOCH),
                "nativeStart");
        EngineBridge.nativeStep(30);
        int[] pixels = new int[WIDTH * HEIGHT];
        int[] rects = new int[64 * 4];
        check(EngineBridge.nativeDraw(pixels, WIDTH, HEIGHT, rects) == 1 && rects[2] == WIDTH
                && rects[3] == HEIGHT, "a new surface gets the whole frame");
        sameAsShot(pixels, WIDTH, HEIGHT, "the first frame");
        long changed = 0;
        for (int i = 0; i < 90; ++i) {
            EngineBridge.nativeStep(1);
            int n = EngineBridge.nativeDraw(pixels, WIDTH, HEIGHT, rects);
            for (int r = 0; r < n; ++r) {
                changed += (long) rects[r * 4 + 2] * rects[r * 4 + 3];
            }
        }
        check(changed > 0 && changed < 90L * WIDTH * HEIGHT / 4,
                "later frames draw only what changed: " + changed + " pixels in 90 frames");
        sameAsShot(pixels, WIDTH, HEIGHT, "after the frames of changes");
        // After a screenshot (drawn for the file), the next draw brings the surface up to date.
        EngineBridge.nativeStep(10);
        check(EngineBridge.nativeScreenshot(work.resolve("between.png").toString()), "a shot");
        EngineBridge.nativeDraw(pixels, WIDTH, HEIGHT, rects);
        sameAsShot(pixels, WIDTH, HEIGHT, "after a screenshot");
        // Another size: the frame follows.
        int[] small = new int[640 * 360];
        check(EngineBridge.nativeDraw(small, 640, 360, rects) == 1, "a new size, drawn whole");
        sameAsShot(small, 640, 360, "the frame at its new size");
        check(EngineBridge.nativeStop(), "nativeStop");
    }

    /** The screenshot of now equals the pixels, RGB for RGB. */
    private void sameAsShot(int[] pixels, int width, int height, String when) throws IOException {
        Path shot = work.resolve("shot.png");
        check(EngineBridge.nativeScreenshot(shot.toString()), "screenshot");
        BufferedImage image = ImageIO.read(shot.toFile());
        check(image.getWidth() == width && image.getHeight() == height, when + ": the size");
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int want = image.getRGB(x, y) & 0xffffff;
                int got = pixels[y * width + x] & 0xffffff;
                if (want != got) {
                    throw new AssertionError(when + ": pixel " + x + "," + y + " is "
                            + Integer.toHexString(got) + ", the frame has "
                            + Integer.toHexString(want));
                }
            }
        }
    }
}
