package com.tarvolen.lumbrix.engine;

/**
 * The entries of the native library {@code liblumbrix.so} that a Java activity drives. The
 * host loads the library itself ({@code System.loadLibrary("lumbrix")}) before the first call.
 *
 * <p>Threads: a running engine belongs to the thread whose {@link #nativeStart} succeeded (an
 * activity's GL or render thread), until {@link #nativeStop}. From any other thread (the UI
 * thread) {@link #nativeTouch}, {@link #nativeKeyBack}, {@link #nativePause}, {@link
 * #nativeResume} and {@link #nativeLog} are queued and delivered on the engine's thread at its
 * next {@link #nativeStep}; every other entry is refused with one line on standard error naming
 * the entry and both threads (said once per entry and thread) and gives its "nothing" result.
 * With no engine running there is no engine thread: {@code nativeStart} may come from any.
 * Only the activity's {@code ControlSound} may come from any thread at any time.
 *
 * <p>Lifecycle: start, step, stop, and start again as often as the host likes (a phone
 * re-creates its activity in the same process). A failed start leaves nothing behind and can
 * be tried again. Each start is a fresh launch that reads the stored progress again.
 */
public final class EngineBridge {
    /** Touch phases of {@link #nativeTouch}. */
    public static final int TOUCH_DOWN = 0;
    public static final int TOUCH_MOVE = 1;
    public static final int TOUCH_UP = 2;
    public static final int TOUCH_CANCEL = 3;

    private EngineBridge() {}

    /**
     * Starts the engine: claims the data folder (another game running on it makes the start
     * fail), opens the log file (keeping the last run's as NAME.old.EXT), makes the
     * application object, launches it and runs the home screen in an offscreen frame of
     * {@code widthPx} x {@code heightPx} pixels. The calling thread becomes the engine's.
     *
     * @param assetsDir the folder the game's assets are read from; it must hold them
     * @param dataDir the writable folder (settings, downloaded icons); created when missing;
     *     null or empty: the default data folder
     * @param logFile the file every log line goes to (standard error then shows only
     *     problems); null or empty: standard error only
     * @param epochSeconds 0 for the real clock; otherwise the wall-clock time the game sees,
     *     fixed for the run
     * @return true when the game runs; false when it cannot start (after one line that
     *     {@link #nativeStartProblem} gives back), and while an engine runs already
     */
    public static native boolean nativeStart(String assetsDir, String dataDir, String logFile,
            int widthPx, int heightPx, long epochSeconds);

    /** The line that said why the last failed {@link #nativeStart} failed; empty otherwise. */
    public static native String nativeStartProblem();

    /**
     * Ends the engine: its scene, its threads (HTTP, texture loader, audio), the settings
     * written and closed, the data folder given up, the log file closed. Another thread may
     * stop an engine whose thread has ended without stopping it.
     *
     * @return true when an engine was stopped
     */
    public static native boolean nativeStop();

    /**
     * Delivers the input queued from other threads, then runs that many frames of 1/60 s
     * (HTTP replies, timers, actions, transitions). Nothing is drawn: see {@link #nativeDraw}.
     *
     * @return true while the game runs; false once it has ended itself (the host then closes)
     */
    public static native boolean nativeStep(int frames);

    /**
     * One touch event in pixels of the surface, origin top left, y down.
     *
     * @param phase {@link #TOUCH_DOWN}, {@link #TOUCH_MOVE}, {@link #TOUCH_UP} or
     *     {@link #TOUCH_CANCEL}
     */
    public static native void nativeTouch(int phase, float xPx, float yPx);

    /**
     * The back key, pressed and released.
     *
     * @return true when a screen of the game received it; from another thread true (queued)
     */
    public static native boolean nativeKeyBack();

    /** The app goes to the background: nothing advances until {@link #nativeResume}. */
    public static native void nativePause();

    /** The app returns from the background. */
    public static native void nativeResume();

    /** One line of the host's into the game's log (line breaks become blanks). */
    public static native void nativeLog(String line);

    /** Draws the current frame and writes it as PNG; false when it cannot be written. */
    public static native boolean nativeScreenshot(String pngPath);

    /** The running scene's node tree as JSON text (empty when there is none to give). */
    public static native String nativeDumpScene();

    /**
     * Fills the host's surface: draws what changed since the last call into {@code pixels}, a
     * surface of {@code widthPx} x {@code heightPx} pixels (0xRRGGBB ints, rows from the top,
     * {@code widthPx} a row: a {@code BufferedImage.TYPE_INT_RGB}'s data), and writes where
     * into {@code rects} as x, y, width, height quadruples. More rectangles than {@code rects}
     * has room for are merged into the one around them. An array the engine has not drawn into
     * before gets the whole frame; a new size resizes the engine's frame.
     *
     * @return the number of rectangles written (0: nothing changed), or -1 when refused
     */
    public static native int nativeDraw(int[] pixels, int widthPx, int heightPx, int[] rects);

    /**
     * The other surface, a phone activity's native window's equivalent: from now on the
     * engine draws straight into {@code component}'s own native window (an AWT heavyweight
     * component on screen, found through JAWT; X11 only), in software and only what changed,
     * as into its own desktop window. The window must stay on screen until {@link
     * #nativeDetachWindow} or {@link #nativeStop}.
     *
     * @return false (after one line) when it cannot; the host then fills pixels with {@link
     *     #nativeDraw}
     */
    public static native boolean nativeAttachWindow(java.awt.Component component);

    /** Back to the offscreen frame (the attached window is about to go). */
    public static native void nativeDetachWindow();

    /**
     * Draws into the attached window what changed since the last call, or everything with
     * {@code whole} (the window lost its pixels: an expose); a new size is taken first.
     *
     * @return the number of rectangles shown (0: nothing changed), or -1 when refused or the
     *     window cannot be drawn into any more
     */
    public static native int nativeDrawWindow(int widthPx, int heightPx, boolean whole);

    /**
     * Development: replaces the running scene by the battle of {@code level} (0 to 59) at
     * once; with {@code autoplay} a bot plays the player's side of every battle.
     */
    public static native boolean nativePlayLevel(int level, boolean autoplay);
}
