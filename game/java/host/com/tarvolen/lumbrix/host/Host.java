package com.tarvolen.lumbrix.host;

import com.tarvolen.lumbrix.LumbrixActivity;
import com.tarvolen.lumbrix.engine.EngineBridge;
import java.awt.GraphicsEnvironment;
import java.nio.file.Path;
import java.time.LocalDate;
import java.util.regex.Pattern;
import javax.swing.SwingUtilities;

/**
 * The Java host as it runs: the activity's and the SDK's static methods come here. What the
 * game asks is answered on the engine's thread at once; what shows something (a dialog, a
 * page) is handed to the UI thread or the browser, so the game's frame never waits for the
 * player.
 */
public final class Host {
    private static final Pattern PACKAGE_NAME =
            Pattern.compile("[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+");
    private static final int LONGEST_PACKAGE_NAME = 255;
    private static final int SHOW_PRIVACY = 1;

    private static volatile Host current;

    final Options options;
    final HostSettings settings;
    final ExitGuard exitGuard = new ExitGuard();
    private final AdNetwork ads;
    private volatile GameWindow window;
    private volatile EngineThread engine;
    private volatile int exitCode;
    private volatile boolean shuttingDown;

    /** A host for these options; {@link #install} makes it the one the game's calls reach. */
    public Host(Options options) {
        this.options = options;
        this.settings = HostSettings.load(options.dataDir);
        this.ads = AdNetwork.find();
    }

    public static Host current() {
        return current;
    }

    public static void install(Host host) {
        current = host;
    }

    // --- what the game asks (engine's thread) ---

    public void info(int code) {
        ads.info(code);
    }

    public void showOrHideAd(int code) {
        exitGuard.adCode(code);
        ads.showOrHideAd(code);
    }

    public void disableExitDialog(int value) {
        exitGuard.disableExitDialog(value);
    }

    public int openDay() {
        return settings.openDay(LocalDate.now());
    }

    public int packageType() {
        return settings.packageType();
    }

    /** The exit request: the player confirms or not, unless it is the key that closed the
     * more-games dialog. */
    public void exitRequested() {
        if (exitGuard.exitDialogDisabled()) {
            HostLog.line("the back key closed the more-games dialog; not asking to leave");
            return;
        }
        GameWindow w = window;
        if (w == null) {
            HostLog.line("no window to ask in; leaving");
            leave(0);
            return;
        }
        SwingUtilities.invokeLater(w::askToLeave);
    }

    /**
     * Opens a promoted app's page. The name comes from the promotion server, so only an app's
     * package name is taken; the page's address is the host's setting (or the default).
     */
    public static void openAppPage(String packageName) {
        Host host = current;
        if (packageName == null || packageName.length() > LONGEST_PACKAGE_NAME
                || !PACKAGE_NAME.matcher(packageName).matches()) {
            HostLog.line("showApp: not an app's package name, nothing opened: "
                    + printable(packageName));
            return;
        }
        String page = host != null ? host.settings.appPageOf(packageName)
                : HostSettings.DEFAULT_APP_PAGE.replace(HostSettings.PACKAGE, packageName);
        Links.open(page);
    }

    public void showPrivacy(int value) {
        if (value != SHOW_PRIVACY) {
            HostLog.line("showPrivcyDlg " + value + ": nothing to show");
            return;
        }
        GameWindow w = window;
        if (w == null) {
            HostLog.line("no window to show the privacy notice in; it is " + privacyNotice());
            return;
        }
        SwingUtilities.invokeLater(w::showPrivacy);
    }

    Path privacyNotice() {
        return options.assets.resolve("notice").resolve("privacy.html");
    }

    // --- the program ---

    /** Starts the window and the engine; false (after a line) when there is no display. */
    public boolean launch() {
        if (GraphicsEnvironment.isHeadless()) {
            HostLog.problem("no display to open a window on (is DISPLAY set?)");
            return false;
        }
        install(this);
        Runtime.getRuntime().addShutdownHook(new Thread(this::shutDown, "lumbrix-shutdown"));
        try {
            SwingUtilities.invokeAndWait(() -> window = new GameWindow(this));
        } catch (Exception e) {
            HostLog.problem("the window cannot be made: " + e);
            return false;
        }
        EngineThread t = new EngineThread(this, window.canvas());
        engine = t;
        t.start();
        return true;
    }

    /** Ends the program with this exit code once the engine has stopped (any thread). */
    public void leave(int code) {
        exitCode = code;
        EngineThread t = engine;
        if (t != null && !t.finished()) {
            t.requestStop();
        } else {
            engineStopped();
        }
    }

    void toBackground() {
        HostLog.line("the window is minimised: the game pauses");
        window.canvas().liftFinger();
        LumbrixActivity.ControlSound(0);
        EngineBridge.nativePause();
        EngineThread t = engine;
        if (t != null) {
            t.pauseFrames();
        }
    }

    void toForeground() {
        HostLog.line("the window is back: the game goes on");
        EngineBridge.nativeResume();
        LumbrixActivity.ControlSound(1);
        EngineThread t = engine;
        if (t != null) {
            t.resumeFrames();
        }
    }

    // Engine's thread, when nativeStart failed.
    void startFailed(String problem) {
        HostLog.problem("the game cannot start: " + problem);
        exitCode = 1;
        SwingUtilities.invokeLater(() -> {
            GameWindow w = window;
            if (w != null) {
                w.sayCannotStart(problem);
            }
            engineStopped();
        });
    }

    // Engine's thread, once the engine has stopped.
    void engineStopped() {
        if (shuttingDown) {
            return; // the shutdown hook waits for this thread, and the JVM ends then
        }
        SwingUtilities.invokeLater(() -> {
            GameWindow w = window;
            if (w != null) {
                w.dispose();
            }
            System.exit(exitCode);
        });
    }

    // Killed (SIGTERM, SIGINT) or System.exit: the engine stops cleanly first.
    private void shutDown() {
        EngineThread t = engine;
        if (t == null || t.finished()) {
            return;
        }
        shuttingDown = true;
        t.requestStop();
        try {
            t.join(5000);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    static String printable(String text) {
        if (text == null) {
            return "(none)";
        }
        StringBuilder out = new StringBuilder("\"");
        text.codePoints().limit(80).forEach(c -> {
            if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
                out.append(String.format("\\u%04x", c));
            } else {
                out.appendCodePoint(c);
            }
        });
        return out.append(text.codePointCount(0, text.length()) > 80 ? "...\"" : "\"").toString();
    }
}
