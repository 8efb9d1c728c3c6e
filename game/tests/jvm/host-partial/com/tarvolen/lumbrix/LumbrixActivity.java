package com.tarvolen.lumbrix;

import com.tarvolen.lumbrix.jvmtest.HostCalls;

/**
 * An older activity: "info" takes a long instead of an int, so the library does not find it;
 * the SDK utility class is not there at all.
 */
public final class LumbrixActivity {
    private LumbrixActivity() {}

    public static native void ControlSound(int value);

    public static void info(long code) {
        HostCalls.enter("info", "info(long) " + code);
    }

    public static void backButtonClicked() {
        HostCalls.enter("backButtonClicked", "backButtonClicked");
    }
}
