package com.tarvolen.lumbrix.jvmtest;

import com.tarvolen.lumbrix.LumbrixActivity;
import com.tarvolen.lumbrix.engine.EngineBridge;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

import static com.tarvolen.lumbrix.jvmtest.JvmCase.EPOCH;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.assets;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.check;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.count;
import static com.tarvolen.lumbrix.jvmtest.JvmCase.winTutorial;

/**
 * The game's library in a real JVM, as a Java activity hosts it, with host classes that record
 * every call: one case a process, named by the first argument. Properties: lumbrix.assets
 * (the asset folder); for the screenshot case lumbrix.binary (the game binary),
 * lumbrix.script (its script) and lumbrix.shotHost (the binary's scripted host, answering as
 * the test's Java host does).
 */
public final class JvmHostTest {
    private static final String PKG_SLOT_0 = "com.brightfold.pebblepuzzle";
    private static final String START_HOOK_LINE =
            "main: native library initialised, starting the application";

    private final Path work;
    private final Path data;
    private final Path log;

    private JvmHostTest(Path work) {
        this.work = work;
        this.data = work.resolve("data");
        this.log = work.resolve("log.txt");
    }

    public static void main(String[] args) throws Exception {
        JvmCase.main(args[0], work -> new JvmHostTest(work).run(args[0]));
    }

    private void run(String name) throws Exception {
        switch (name) {
            case "flows" -> flows();
            case "missing" -> missing();
            case "throwing" -> throwing();
            case "threads" -> threads();
            case "pause" -> pause();
            case "screenshot" -> screenshot();
            case "before-start" -> beforeStart();
            case "before-start-child" -> beforeStartChild();
            case "replay" -> replay();
            default -> throw new AssertionError("no case " + name);
        }
    }

    // --- cases ---

    /** Every host method, reached through the screens a player goes through. */
    private void flows() throws IOException {
        start();
        check(dump().contains("\"HomeLayer\""), "the home screen runs after the start");
        check(logLines().get(0).equals(START_HOOK_LINE), "the log starts with the start hook");
        expectCalls("the home screen's more-games button", "getOpenday", "getPkgType");

        Phone.tap(950, 30); // the privacy button, half off the right edge
        expectCalls("the privacy button", "showPrivcyDlg 1");

        Phone.tap(900, 270); // more games
        Phone.waitSeconds(0.5);
        Phone.tap(255, 302); // the first icon
        Phone.tap(806, 468); // close
        Phone.waitSeconds(0.5);
        expectCalls("the more-games dialog", "disableExitDialog 1", "showOrHideAd 1001",
                "showApp " + PKG_SLOT_0, "showOrHideAd 1002");

        EngineBridge.nativeKeyBack();
        expectCalls("the back key on the home screen", "backButtonClicked");

        Phone.tap(480, 222); // continue: the tutorial
        Phone.waitSeconds(1);
        winTutorial();
        check(dump().contains("\"WinLayer\""), "the tutorial was won");
        Phone.tap(604, 154); // next: level 1
        Phone.waitSeconds(1);
        Phone.tap(910, 495); // the bar's back button: the level screen
        Phone.waitSeconds(1);
        // The more-games button asked for its day and type once; the level screen's keeps them.
        expectCalls("the tutorial won, the next battle left through its bar", "info 1001",
                "info 1", "info 1001", "info 1");

        Phone.tap(320, 405); // level 1 again, left alone until it is lost
        Phone.waitSeconds(241);
        check(dump().contains("\"LoseLayer\""), "the battle was lost");
        expectCalls("a battle lost", "info 1001", "info 1");
        check(HostCalls.offThread().isEmpty(), "host calls off the engine thread: "
                + HostCalls.offThread());
    }

    /** An activity without "info" (only a look-alike) and no SDK class: the game goes on. */
    private void missing() throws IOException {
        start();
        Phone.tap(950, 30);
        Phone.tap(900, 270);
        Phone.waitSeconds(0.5);
        Phone.tap(255, 302);
        Phone.tap(806, 468);
        Phone.waitSeconds(0.5);
        EngineBridge.nativeKeyBack();
        Phone.tap(480, 222);
        Phone.waitSeconds(1);
        check(dump().contains("\"Lumbrix\""), "the battle runs without the host's methods");
        expectCalls("the methods the host has", "backButtonClicked");
        List<String> lines = logLines();
        for (String line : List.of("jni-java: getShowTime method not exist!",
                     "jni-java: getPkgType method not exist!",
                     "jni-java: showPrivcyDlg method not exist!",
                     "jni-java: disableExitDialog method not exist!",
                     "jni-java: showApp method not exist!")) {
            check(lines.contains(line), "the log says: " + line);
        }
        // The dialog's opening and closing, and the bar.
        check(count(lines, "jni-java: payProp method not exist!") == 3,
                "three missing advertisement calls logged: " + lines);
    }

    /** Host methods that throw: one log line each, nothing left pending, the game goes on. */
    private void throwing() throws IOException {
        start();
        Phone.tap(950, 30);
        Phone.tap(480, 222);
        Phone.waitSeconds(1);
        check(dump().contains("\"Lumbrix\""), "the battle runs after the host's failures");
        expectCalls("the calls, thrown or not", "getOpenday", "getPkgType", "showPrivcyDlg 1",
                "info 1001");
        List<String> lines = logLines();
        for (String method : List.of("com/tolvex/sdk/TolvexUtil.getOpenday()I",
                     "com/tolvex/sdk/TolvexUtil.showPrivcyDlg(I)V",
                     "com/tarvolen/lumbrix/LumbrixActivity.info(I)V")) {
            String name = method.substring(method.indexOf('.') + 1, method.indexOf('('));
            String line = "java: " + method + " threw java.lang.IllegalStateException: "
                    + "host failure in " + name;
            check(lines.contains(line), "the log says: " + line);
        }
        // A throwing getOpenday counts as day 0: the button shows.
        check(dump().contains("gmore/dt/button") || lines.contains("getPkgType return = 1"),
                "the more-games button was set up after getOpenday threw");
    }

    /** The music entry from four threads while frames run, and before the start. */
    private void threads() throws Exception {
        LumbrixActivity.ControlSound(0);
        LumbrixActivity.ControlSound(1);
        Path defaultData = Path.of(System.getenv("XDG_DATA_HOME"), "lumbrix");
        check(!Files.exists(defaultData), "the music entry before the start made no data folder");

        start();
        Phone.tap(480, 222);
        List<Thread> hosts = new ArrayList<>();
        for (int t = 0; t < 4; ++t) {
            final int first = t;
            Thread host = new Thread(() -> {
                for (int i = 0; i < 250; ++i) {
                    LumbrixActivity.ControlSound((first + i) % 2);
                }
            }, "host-" + t);
            hosts.add(host);
            host.start();
        }
        for (int i = 0; i < 60; ++i) {
            Phone.waitSeconds(10.0 / 60);
        }
        for (Thread host : hosts) {
            host.join();
        }
        List<String> lines = logLines();
        check(count(lines, "GameData::ControlSound  0") == 500
                        && count(lines, "GameData::ControlSound  1") == 500,
                "every call of the music entry logged once");
        check(Files.exists(data.resolve("settings.sqlite")), "the game keeps its settings in "
                + data + " (where nativeStart put them)");
        check(!Files.exists(defaultData), "nothing was written to the default data folder");
    }

    /** In the background nothing advances; back in the foreground the battle moves on. */
    private void pause() throws IOException {
        start();
        Phone.tap(480, 222);
        Phone.waitSeconds(1);
        Phone.drag(230, 241, 645, 250); // a flock on its way
        EngineBridge.nativePause();
        String before = dump();
        EngineBridge.nativeStep(600);
        check(before.equals(dump()), "nothing moved over 600 steps in the background");
        EngineBridge.nativeResume();
        EngineBridge.nativeStep(30);
        check(!before.equals(dump()), "the battle moves again in the foreground");
    }

    /** A battle played through the host is kept in its data folder and plays again natively. */
    private void replay() throws Exception {
        start();
        Phone.tap(480, 222); // continue: the tutorial
        Phone.waitSeconds(1);
        Phone.drag(230, 241, 645, 250);
        EngineBridge.nativePause();
        EngineBridge.nativeResume();
        winTutorial();
        Phone.waitSeconds(1.5); // the tiles turn: the battle leaves the stage
        Path file = data.resolve("replays").resolve("battle-00000001.txt");
        check(Files.exists(file), "the battle is kept as " + file);
        List<String> lines = Files.readAllLines(file);
        check(lines.contains("pixels " + Phone.WIDTH + "x" + Phone.HEIGHT)
                && lines.contains("visible 960 540"), "the phone's screen: " + lines);
        check(lines.stream().anyMatch(l -> l.endsWith(" pause")), "the pause is kept");
        check(lines.get(lines.size() - 1).startsWith("end won "), "won: " + lines);
        ProcessBuilder native_ = new ProcessBuilder(System.getProperty("lumbrix.binary"),
                "--headless", "--assets", assets(), "--replay", file.toString())
                .redirectErrorStream(true);
        native_.environment().remove("LD_PRELOAD");
        Process replay = native_.start();
        String said = new String(replay.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        check(replay.waitFor(60, TimeUnit.SECONDS) && replay.exitValue() == 0,
                "the desktop game plays it as recorded: " + said);
    }

    /** The same script through the phone and through the headless driver: the same pixels. */
    private void screenshot() throws Exception {
        Path script = Path.of(System.getProperty("lumbrix.script"));
        Path fromBinary = Files.createDirectory(work.resolve("binary"));
        Path fromJava = Files.createDirectory(work.resolve("java"));
        ProcessBuilder headless = new ProcessBuilder(System.getProperty("lumbrix.binary"),
                "--headless", "--assets", System.getProperty("lumbrix.assets"), "--data-dir",
                fromBinary.resolve("data").toString(), "--epoch", Long.toString(EPOCH),
                "--size", Phone.WIDTH + "x" + Phone.HEIGHT, "--host",
                System.getProperty("lumbrix.shotHost"), "--script", script.toString())
                .directory(fromBinary.toFile())
                .redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.DISCARD);
        // A sanitizer runtime preloaded for the JVM is not the binary's business.
        headless.environment().remove("LD_PRELOAD");
        Process binary = headless.start();
        check(binary.waitFor(60, TimeUnit.SECONDS) && binary.exitValue() == 0,
                "the headless run of " + script + " succeeded");

        launch(); // the script's frames are all the frames
        Phone.play(script, fromJava);
        int shots = 0;
        try (Stream<Path> files = Files.list(fromBinary)) {
            for (Path shot : files.filter(p -> p.toString().endsWith(".png")).toList()) {
                BufferedImage expected = ImageIO.read(shot.toFile());
                BufferedImage got = ImageIO.read(fromJava.resolve(shot.getFileName()).toFile());
                check(got.getWidth() == Phone.WIDTH && got.getHeight() == Phone.HEIGHT,
                        shot.getFileName() + " has the surface's size");
                check(samePixels(expected, got), shot.getFileName() + " matches pixel for pixel");
                check(colours(got) > 16, shot.getFileName() + " shows a scene");
                ++shots;
            }
        }
        check(shots > 0, "the script takes screenshots");
    }

    /** Entries before the start say so on standard error; a second start changes nothing. */
    private void beforeStart() throws Exception {
        JvmCase.Child child =
                JvmCase.runChild(work, JvmHostTest.class.getName(), "before-start-child");
        String err = String.join("\n", child.err());
        check(child.exitCode() == 0, "the child passed:\n" + child.out() + err);
        for (String entry : List.of("nativeStep", "nativeTouch", "nativeKeyBack", "nativePause",
                     "nativeResume", "nativeScreenshot", "nativeDumpScene", "nativeStop",
                     "nativeDraw", "nativeDrawWindow", "nativeLog")) {
            String line = "EngineBridge." + entry
                    + ": the engine is not running (nativeStart first); ignored";
            check(count(child.err(), line) == 1, "one line on stderr: " + line + "\n" + err);
        }
        check(child.err().contains("EngineBridge.nativeStart: the engine runs already (on thread "
                + "\"engine\"); nativeStop first"), "the second start says so:\n" + err);
        check(child.err().contains(START_HOOK_LINE), "without a log file the log goes to stderr");
    }

    private void beforeStartChild() throws IOException {
        EngineBridge.nativeStep(10);
        EngineBridge.nativeTouch(EngineBridge.TOUCH_DOWN, 10, 10);
        EngineBridge.nativeKeyBack();
        EngineBridge.nativePause();
        EngineBridge.nativeResume();
        check(!EngineBridge.nativeScreenshot(work.resolve("early.png").toString()),
                "no screenshot before the start");
        check(EngineBridge.nativeDumpScene().isEmpty(), "an empty dump before the start");
        check(!EngineBridge.nativeStop(), "nothing to stop before the start");
        check(EngineBridge.nativeDraw(new int[4], 2, 2, new int[4]) == -1,
                "nothing to draw before the start");
        check(EngineBridge.nativeDrawWindow(2, 2, true) == -1, "no window before the start");
        EngineBridge.nativeLog("a host line before the start");
        check(!Files.exists(work.resolve("early.png")), "no file written before the start");

        check(EngineBridge.nativeStart(assets(), data.toString(), null, Phone.WIDTH,
                Phone.HEIGHT, 0), "nativeStart without a log file, on the real clock");
        EngineBridge.nativeStep(30);
        try (Stream<Path> files = Files.list(data)) {
            check(files.noneMatch(p -> p.getFileName().toString().startsWith("log")),
                    "no log file of its own in the data folder");
        }
        Path otherData = work.resolve("other-data");
        Path otherLog = work.resolve("other-log.txt");
        check(!EngineBridge.nativeStart(assets(), otherData.toString(), otherLog.toString(),
                640, 480, 0), "a second start is refused");
        check(!Files.exists(otherData) && !Files.exists(otherLog),
                "the second start made no data folder and no log file");
        check(dump().contains("\"HomeLayer\""), "the first start's game runs on");
    }

    // --- helpers ---

    private void launch() {
        check(EngineBridge.nativeStart(assets(), data.toString(), log.toString(), Phone.WIDTH,
                Phone.HEIGHT, EPOCH), "nativeStart");
    }

    /** Started, and half a second into the home screen. */
    private void start() {
        launch();
        EngineBridge.nativeStep(30);
    }

    private static String dump() {
        return EngineBridge.nativeDumpScene();
    }

    private static void expectCalls(String when, String... expected) {
        List<String> got = HostCalls.take();
        check(got.equals(List.of(expected)), when + ": expected " + List.of(expected)
                + ", the host was asked " + got);
    }

    private List<String> logLines() throws IOException {
        return Files.readAllLines(log, StandardCharsets.ISO_8859_1);
    }

    private static boolean samePixels(BufferedImage a, BufferedImage b) {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
            return false;
        }
        for (int y = 0; y < a.getHeight(); ++y) {
            for (int x = 0; x < a.getWidth(); ++x) {
                if (a.getRGB(x, y) != b.getRGB(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    private static long colours(BufferedImage image) {
        Set<Integer> seen = new HashSet<>();
        for (int y = 0; y < image.getHeight(); y += 7) {
            for (int x = 0; x < image.getWidth(); x += 7) {
                seen.add(image.getRGB(x, y));
            }
        }
        return seen.size();
    }
}
