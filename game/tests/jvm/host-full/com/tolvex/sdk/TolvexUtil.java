package com.tolvex.sdk;

import com.tarvolen.lumbrix.jvmtest.HostCalls;

/** The SDK utility class as the tests play it: every method the library calls, recorded. */
public final class TolvexUtil {
    /** The more-games button shows from this day on (before the tests' fixed clock). */
    public static final int OPEN_DAY = 20240101;
    public static final int PKG_TYPE = 1;

    private TolvexUtil() {}

    public static void showOrHideAd(int code) {
        HostCalls.enter("showOrHideAd", "showOrHideAd " + code);
    }

    public static void showApp(String packageName) {
        HostCalls.enter("showApp", "showApp " + packageName);
    }

    public static void disableExitDialog(int value) {
        HostCalls.enter("disableExitDialog", "disableExitDialog " + value);
    }

    public static int getOpenday() {
        HostCalls.enter("getOpenday", "getOpenday");
        return OPEN_DAY;
    }

    public static int getPkgType() {
        HostCalls.enter("getPkgType", "getPkgType");
        return PKG_TYPE;
    }

    public static void showPrivcyDlg(int value) {
        HostCalls.enter("showPrivcyDlg", "showPrivcyDlg " + value);
    }
}
