package com.tarvolen.lumbrix.jvmtest.unload;

import com.tarvolen.lumbrix.engine.EngineBridge;

/**
 * A host that lives in a class loader of its own: it loads the library (which then belongs to
 * that loader), starts the engine and opens the more-games dialog, so that the texture
 * loader, the HTTP worker and the audio thread run. It stops the engine or leaves it running.
 */
public final class Session {
    private Session() {}

    public static void run(String library, String assets, String data, boolean stop) {
        System.load(library);
        if (!EngineBridge.nativeStart(assets, data, null, 960, 540, 1710504000L)) {
            throw new AssertionError("nativeStart: " + EngineBridge.nativeStartProblem());
        }
        EngineBridge.nativeStep(30);
        EngineBridge.nativeTouch(EngineBridge.TOUCH_DOWN, 900, 270); // more games
        EngineBridge.nativeTouch(EngineBridge.TOUCH_UP, 900, 270);
        EngineBridge.nativeStep(30);
        if (stop && !EngineBridge.nativeStop()) {
            throw new AssertionError("nativeStop");
        }
    }
}
