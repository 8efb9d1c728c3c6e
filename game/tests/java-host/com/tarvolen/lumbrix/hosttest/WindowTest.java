package com.tarvolen.lumbrix.hosttest;

import com.tarvolen.lumbrix.LumbrixActivity;
import java.awt.AWTException;
import java.awt.Canvas;
import java.awt.Component;
import java.awt.Container;
import java.awt.Dialog;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Robot;
import java.awt.Window;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Supplier;
import javax.swing.AbstractButton;
import javax.swing.SwingUtilities;

/**
 * The Java window played as a person plays it: java.awt.Robot moves the mouse and presses the
 * keys through the X server, under Xvfb with a window manager (window_test.py starts both).
 * The driver runs in the window program's JVM, beside it: it finds the window and its dialogs
 * on screen and reads the game's log to know when the game got there. The program ends the
 * JVM itself (closing the window, leaving through the exit confirmation); window_test.py
 * checks its exit code and what it left behind.
 *
 * <pre>WindowTest CASE --data-dir DIR</pre>
 */
public final class WindowTest {
    // How long a step may take: a sanitizer build on a small machine starts the engine far
    // more slowly (LUMBRIX_TEST_PATIENCE_MS, set by the build for those).
    private static final long PATIENCE_MS = patience();
    private static final int SURFACE_HEIGHT = 540; // the window's default: one pixel a unit

    private final Path log;
    private final Robot robot;

    private WindowTest(Path dataDir) throws AWTException {
        log = dataDir.resolve("log.txt");
        robot = new Robot();
        robot.setAutoDelay(10);
    }

    public static void main(String[] args) throws Exception {
        String name = args[0];
        String[] appArgs = Arrays.copyOfRange(args, 1, args.length);
        Path dataDir = Path.of(appArgs[Arrays.asList(appArgs).indexOf("--data-dir") + 1]);
        Thread driver = new Thread(() -> {
            try {
                new WindowTest(dataDir).run(name);
            } catch (Throwable t) {
                System.out.println("FAIL " + name);
                t.printStackTrace(System.out);
                // Where the program's threads were, for a failure in CI.
                Thread.getAllStackTraces().forEach((thread, stack) -> {
                    System.out.println("--- " + thread.getName());
                    for (StackTraceElement e : stack) {
                        System.out.println("    " + e);
                    }
                });
                Runtime.getRuntime().halt(1);
            }
        }, "window-test");
        driver.setDaemon(true);
        LumbrixActivity.main(appArgs); // returns once the window is up
        driver.start();
    }

    private void run(String name) throws Exception {
        waitForLog("host: the engine draws into the window's own surface");
        waitForFocus(); // the window manager gives a new window the keyboard
        pause(500); // the home screen's first frames
        switch (name) {
            case "tutorial" -> tutorial();
            case "exit" -> exit();
            case "links" -> links();
            case "minimise" -> minimise();
            default -> throw new AssertionError("no case " + name);
        }
    }

    // --- cases ---

    /** Play, then the tutorial's two pens: three drags win it. The window is then closed. */
    private void tutorial() throws Exception {
        click(480, 222);
        waitForLog("host: info 1001"); // the battle bar
        pause(1500);
        for (int i = 0; i < 3; ++i) {
            drag(230, 241, 645, 250);
            pause(5000);
        }
        waitForLog("host: info 1", true); // the result screen
        closeWindow();
    }

    /** Escape asks; Escape again stays, and the game goes on; Enter leaves (exit code 0). */
    private void exit() throws Exception {
        gameKey(KeyEvent.VK_ESCAPE);
        Dialog asked = waitForDialog("leave-lumbrix");
        key(KeyEvent.VK_ESCAPE);
        waitForLog("host: the player stays");
        waitFor(() -> !asked.isShowing(), "the confirmation went away");
        click(480, 222); // the game goes on: play
        waitForLog("host: info 1001");
        // Back from the battle to the levels, the groups, home, and the question again; a key
        // pressed while a page still turns is lost, so the player presses again.
        for (int presses = 0; shownDialog("leave-lumbrix") == null; ++presses) {
            check(presses < 12, "the question came back after the screens");
            gameKey(KeyEvent.VK_ESCAPE);
            for (int waited = 0; waited < 20 && shownDialog("leave-lumbrix") == null; ++waited) {
                pause(100);
            }
        }
        waitForDialog("leave-lumbrix");
        key(KeyEvent.VK_ENTER); // "Leave", the default
        pause(PATIENCE_MS); // the program ends the JVM; this line is not reached
        throw new AssertionError("the program did not end after \"Leave\"");
    }

    /**
     * The privacy button shows the notice, whose button hands its address over; a more-games
     * tile hands its app's page over. The back key that closes the more-games dialog does not
     * ask to leave; the next one does.
     */
    private void links() throws Exception {
        click(945, 30); // the privacy button, half off the right edge
        Dialog notice = waitForDialog("privacy-notice");
        clickButton(notice, "open-in-browser");
        waitForLog("host: would open " + Path.of(System.getProperty("lumbrix.assets"), "notice",
                "privacy.html").toUri());
        clickButton(notice, "close-notice");
        waitFor(() -> !notice.isShowing(), "the notice closed");
        click(900, 270); // more games
        waitForLog("host: showOrHideAd 1001");
        pause(800);
        click(255, 302); // the first tile
        waitForLog("host: would open https://play.google.com/store/apps/details?id=");
        gameKey(KeyEvent.VK_ESCAPE);
        waitForLog("host: the back key closed the more-games dialog; not asking to leave");
        pause(1000);
        check(shownDialog("leave-lumbrix") == null, "no question for the key that closed it");
        gameKey(KeyEvent.VK_ESCAPE);
        waitForDialog("leave-lumbrix");
        key(KeyEvent.VK_ESCAPE);
        waitForLog("host: the player stays");
        closeWindow();
    }

    /** Minimised, the engine's thread runs nothing for 5 s; restored, the frames come back. */
    private void minimise() throws Exception {
        Frame frame = gameFrame();
        onUiThread(() -> frame.setExtendedState(Frame.ICONIFIED)); // what the title bar asks
        waitForLog("host: the window is minimised: the game pauses");
        pause(500);
        long before = renderThreadTicks();
        pause(5000);
        long after = renderThreadTicks();
        check(after == before, "no CPU on the engine's thread while minimised: " + (after - before)
                + " ticks in 5 s");
        onUiThread(() -> frame.setExtendedState(Frame.NORMAL));
        waitForLog("host: the window is back: the game goes on");
        waitForFocus();
        pause(500);
        click(480, 222); // the frames run again: play
        waitForLog("host: info 1001");
        check(renderThreadTicks() > after, "the engine's thread runs again");
        closeWindow();
    }

    // --- the window as a person sees it ---

    private Frame gameFrame() throws Exception {
        return waitUntil(() -> Arrays.stream(Frame.getFrames())
                .filter(f -> f.isShowing() && "Lumbrix".equals(f.getTitle()))
                .findFirst().orElse(null), "the game's window");
    }

    /** The screen point of a point of the game in design units (origin bottom left). */
    private Point screen(float x, float y) throws Exception {
        Frame frame = gameFrame();
        AtomicReference<Point> origin = new AtomicReference<>();
        onUiThread(() -> origin.set(find(frame, Canvas.class).getLocationOnScreen()));
        return new Point(origin.get().x + Math.round(x),
                origin.get().y + SURFACE_HEIGHT - Math.round(y));
    }

    private void click(float x, float y) throws Exception {
        Point p = screen(x, y);
        robot.mouseMove(p.x, p.y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
    }

    /** A finger's drag: down, moves a few units apart, up. */
    private void drag(float fromX, float fromY, float toX, float toY) throws Exception {
        Point from = screen(fromX, fromY);
        Point to = screen(toX, toY);
        robot.mouseMove(from.x, from.y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        int steps = 40;
        for (int i = 1; i <= steps; ++i) {
            robot.mouseMove(from.x + (to.x - from.x) * i / steps,
                    from.y + (to.y - from.y) * i / steps);
            robot.delay(16);
        }
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
    }

    private void key(int code) {
        robot.keyPress(code);
        robot.keyRelease(code);
    }

    /** A key for the game: once its canvas has the keyboard (a dialog closed gives it back). */
    private void gameKey(int code) throws Exception {
        waitForFocus();
        key(code);
    }

    private void waitForFocus() throws Exception {
        Frame frame = gameFrame();
        Canvas canvas = find(frame, Canvas.class);
        waitFor(() -> frame.isFocused() && canvas.isFocusOwner(), "the game has the keyboard");
    }

    /**
     * Alt+F4: the window manager closes the focused window, the game's. The program then ends
     * the JVM; a person whose Alt+F4 did nothing presses it again.
     */
    private void closeWindow() throws Exception {
        for (int presses = 0; presses < 3; ++presses) {
            waitForFocus();
            robot.keyPress(KeyEvent.VK_ALT);
            robot.keyPress(KeyEvent.VK_F4);
            robot.keyRelease(KeyEvent.VK_F4);
            robot.keyRelease(KeyEvent.VK_ALT);
            pause(10_000);
            System.out.println("Alt+F4 closed nothing in 10 s");
        }
        throw new AssertionError("the program did not end when its window was closed");
    }

    private void clickButton(Dialog dialog, String name) throws Exception {
        AtomicReference<Point> centre = new AtomicReference<>();
        onUiThread(() -> {
            Component button = findNamed(dialog, name);
            check(button instanceof AbstractButton && button.isEnabled(), name + " is enabled");
            Point p = button.getLocationOnScreen();
            centre.set(new Point(p.x + button.getWidth() / 2, p.y + button.getHeight() / 2));
        });
        robot.mouseMove(centre.get().x, centre.get().y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
    }

    private static Dialog shownDialog(String name) {
        for (Window w : Window.getWindows()) {
            if (w instanceof Dialog d && d.isShowing() && name.equals(d.getName())) {
                return d;
            }
        }
        return null;
    }

    private Dialog waitForDialog(String name) throws Exception {
        Dialog dialog = waitUntil(() -> shownDialog(name), "the dialog " + name);
        pause(300); // mapped and focused
        return dialog;
    }

    private static <T extends Component> T find(Container in, Class<T> type) {
        for (Component c : in.getComponents()) {
            if (type.isInstance(c)) {
                return type.cast(c);
            }
            if (c instanceof Container inner) {
                T found = find(inner, type);
                if (found != null) {
                    return found;
                }
            }
        }
        return null;
    }

    private static Component findNamed(Container in, String name) {
        for (Component c : in.getComponents()) {
            if (name.equals(c.getName())) {
                return c;
            }
            if (c instanceof Container inner) {
                Component found = findNamed(inner, name);
                if (found != null) {
                    return found;
                }
            }
        }
        return null;
    }

    // --- what the game says, and the engine's thread ---

    private void waitForLog(String start) throws Exception {
        waitForLog(start, false);
    }

    private void waitForLog(String text, boolean whole) throws Exception {
        waitUntil(() -> logLines().stream().anyMatch(l -> whole ? l.equals(text)
                : l.startsWith(text)) ? text : null, "the log line " + text);
    }

    private List<String> logLines() throws IOException {
        try {
            return Files.readAllLines(log, StandardCharsets.ISO_8859_1);
        } catch (NoSuchFileException e) {
            return List.of();
        }
    }

    /** utime + stime of the engine's thread (lumbrix-render), in clock ticks. */
    private static long renderThreadTicks() throws IOException {
        try (var tasks = Files.list(Path.of("/proc/self/task"))) {
            for (Path task : tasks.toList()) {
                if (Files.readString(task.resolve("comm")).trim().equals("lumbrix-render")) {
                    String stat = Files.readString(task.resolve("stat"));
                    String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
                    return Long.parseLong(fields[11]) + Long.parseLong(fields[12]);
                }
            }
        }
        throw new AssertionError("no engine thread");
    }

    // --- waiting ---

    private static long patience() {
        String given = System.getenv("LUMBRIX_TEST_PATIENCE_MS");
        try {
            return given != null ? Math.max(1_000, Long.parseLong(given)) : 30_000;
        } catch (NumberFormatException e) {
            return 30_000;
        }
    }

    private interface Probe<T> {
        T get() throws Exception;
    }

    private static <T> T waitUntil(Probe<T> probe, String what) throws Exception {
        long end = System.currentTimeMillis() + PATIENCE_MS;
        while (true) {
            T found = probe.get();
            if (found != null && !Boolean.FALSE.equals(found)) {
                return found;
            }
            check(System.currentTimeMillis() < end, "in time: " + what);
            Thread.sleep(50);
        }
    }

    private static void waitFor(Supplier<Boolean> condition, String what) throws Exception {
        waitUntil(() -> condition.get() ? Boolean.TRUE : null, what);
    }

    private static void onUiThread(Runnable r) throws InterruptedException,
            InvocationTargetException {
        SwingUtilities.invokeAndWait(r);
    }

    private void pause(long ms) {
        robot.delay((int) Math.min(ms, 60_000));
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            throw new AssertionError(what);
        }
    }
}
