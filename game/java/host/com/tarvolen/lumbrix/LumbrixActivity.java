package com.tarvolen.lumbrix;

import com.tarvolen.lumbrix.host.Host;
import com.tarvolen.lumbrix.host.HostLog;
import com.tarvolen.lumbrix.host.Options;

/**
 * The game's activity on the desktop: the Java program that loads the game's native library,
 * shows it in a window and answers the game's calls. The library calls the two static
 * methods below on the engine's thread; the activity calls the library's music entry.
 *
 * <pre>java -Djava.library.path=DIR -cp lumbrix-host.jar:lumbrix-engine.jar \
 *     com.tarvolen.lumbrix.LumbrixActivity [--help]</pre>
 */
public final class LumbrixActivity {
    private LumbrixActivity() {}

    /** The game's music: 0 pauses it, any other value resumes it. Any thread. */
    public static native void ControlSound(int value);

    /** An advertisement code of the game's: logged, and handed to the ad network if any. */
    public static void info(int code) {
        HostLog.line("info " + code);
        Host host = Host.current();
        if (host != null) {
            host.info(code);
        }
    }

    /** The game asks to be left (the back key or the exit button on the home screen). */
    public static void backButtonClicked() {
        HostLog.line("backButtonClicked");
        Host host = Host.current();
        if (host != null) {
            host.exitRequested();
        }
    }

    public static void main(String[] args) {
        Options options;
        try {
            options = Options.parse(args, System.getProperty("lumbrix.assets"));
        } catch (Options.BadOption e) {
            System.err.println("lumbrix: " + e.getMessage() + "; try --help");
            System.exit(2);
            return;
        }
        if (options.help) {
            System.out.print(Options.USAGE);
            return;
        }
        if (options.assets == null) {
            System.err.println("lumbrix: name the game's assets folder with --assets DIR");
            System.exit(2);
            return;
        }
        try {
            System.loadLibrary("lumbrix");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("lumbrix: the game's library cannot be loaded from "
                    + System.getProperty("java.library.path") + ": " + e.getMessage());
            System.exit(1);
            return;
        }
        if (!new Host(options).launch()) {
            System.exit(1);
        }
    }
}
