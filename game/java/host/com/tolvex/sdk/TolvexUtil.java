package com.tolvex.sdk;

import com.tarvolen.lumbrix.host.Host;
import com.tarvolen.lumbrix.host.HostLog;
import java.time.LocalDate;
import java.time.format.DateTimeFormatter;

/**
 * The SDK utility class the game calls: advertisements, other apps' pages, the exit dialog's
 * switch, when and how the more-games button shows, the privacy dialog. Every method is
 * called on the engine's thread, inside a frame, and returns at once.
 */
public final class TolvexUtil {
    private TolvexUtil() {}

    /** 1001: the more-games dialog opened; 1002: it closed. Logged, and for the ad network. */
    public static void showOrHideAd(int code) {
        HostLog.line("showOrHideAd " + code);
        Host host = Host.current();
        if (host != null) {
            host.showOrHideAd(code);
        }
    }

    /** Opens the page of the promoted app with this Android package name. */
    public static void showApp(String packageName) {
        Host.openAppPage(packageName);
    }

    /** 1 just before the more-games dialog opens from its button (see ExitGuard). */
    public static void disableExitDialog(int value) {
        HostLog.line("disableExitDialog " + value);
        Host host = Host.current();
        if (host != null) {
            host.disableExitDialog(value);
        }
    }

    /** The first day (yyyymmdd) the more-games button shows. */
    public static int getOpenday() {
        Host host = Host.current();
        int day = host != null ? host.openDay()
                : Integer.parseInt(LocalDate.now().format(DateTimeFormatter.BASIC_ISO_DATE));
        HostLog.line("getOpenday " + day);
        return day;
    }

    /** The package type, which picks the more-games button's picture. */
    public static int getPkgType() {
        Host host = Host.current();
        int type = host != null ? host.packageType() : 0;
        HostLog.line("getPkgType " + type);
        return type;
    }

    /** 1: show the privacy notice. */
    public static void showPrivcyDlg(int value) {
        HostLog.line("showPrivcyDlg " + value);
        Host host = Host.current();
        if (host != null) {
            host.showPrivacy(value);
        }
    }
}
