package com.tarvolen.lumbrix;

import com.tarvolen.lumbrix.jvmtest.HostCalls;

/** The activity as the tests play it: every method the library calls, recorded. */
public final class LumbrixActivity {
    private LumbrixActivity() {}

    public static native void ControlSound(int value);

    public static void info(int code) {
        HostCalls.enter("info", "info " + code);
    }

    public static void backButtonClicked() {
        HostCalls.enter("backButtonClicked", "backButtonClicked");
    }
}
