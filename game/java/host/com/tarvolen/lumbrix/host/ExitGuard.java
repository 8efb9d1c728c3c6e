package com.tarvolen.lumbrix.host;

/**
 * The host's side of "disableExitDialog". The game sends 1 just before it opens the
 * more-games dialog from its button. The back key closes that dialog, and over the home
 * screen the same key also reaches the home screen, whose answer is the exit request: the
 * player who pressed back to close the dialog would be asked whether to leave. So from
 * disableExitDialog(1) until the end of the engine call in which the dialog closes
 * (showOrHideAd(1002)), exit requests are not confirmed but let go; a later back key on the
 * home screen asks as before. disableExitDialog(0) ends it at once.
 *
 * <p>Everything here happens on the engine's thread: the game's calls come inside its
 * frames, and the host ends each engine call with {@link #engineCallDone}.
 */
public final class ExitGuard {
    public static final int DIALOG_CLOSED = 1002;

    private boolean disabled;
    private boolean closedInThisCall;

    public synchronized void disableExitDialog(int value) {
        disabled = value != 0;
        closedInThisCall = false;
    }

    public synchronized void adCode(int code) {
        if (disabled && code == DIALOG_CLOSED) {
            closedInThisCall = true;
        }
    }

    /** Whether an exit request now is the one to let go. */
    public synchronized boolean exitDialogDisabled() {
        return disabled;
    }

    public synchronized void engineCallDone() {
        if (closedInThisCall) {
            disabled = false;
            closedInThisCall = false;
        }
    }
}
