package com.tarvolen.lumbrix.host;

import com.tarvolen.lumbrix.engine.EngineBridge;

/**
 * The host's own lines. While the engine runs they go into the game's log (from the UI thread
 * they are queued and written at the next frame); before and after, to standard error.
 * Problems also go to standard error, which otherwise hears only the engine's problems.
 */
public final class HostLog {
    private static volatile boolean engineRunning;
    private static volatile Thread starting; // its lines during nativeStart reach the log

    private HostLog() {}

    static void engineStarting(Thread thread) {
        starting = thread;
    }

    static void engineRunning(boolean running) {
        engineRunning = running;
        starting = null;
    }

    private static boolean toTheLog() {
        return engineRunning || Thread.currentThread() == starting;
    }

    /** One line of the host's: "host: ..." */
    public static void line(String text) {
        String line = "host: " + text;
        if (toTheLog()) {
            EngineBridge.nativeLog(line);
        } else {
            System.err.println(line);
        }
    }

    /** A line for a real problem: in the log, and on standard error. */
    public static void problem(String text) {
        if (toTheLog()) {
            EngineBridge.nativeLog("host: " + text);
        }
        System.err.println("lumbrix: " + text);
    }
}
