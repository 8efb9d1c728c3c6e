package com.tarvolen.lumbrix.host;

import java.util.Iterator;
import java.util.ServiceConfigurationError;
import java.util.ServiceLoader;

/**
 * Where an advertisement network plugs in. The game sends codes and the host logs each one;
 * a network, if one is on the class path as a service
 * ({@code META-INF/services/com.tarvolen.lumbrix.host.AdNetwork}), gets them as well. The
 * calls come on the engine's thread, inside a frame: a network does its own work elsewhere.
 */
public interface AdNetwork {
    /** The activity's "info" code: 1001 when a battle bar shows; 1 when a battle ends. */
    void info(int code);

    /** The SDK's "showOrHideAd" code: 1001 when the more-games dialog opens, 1002 closed. */
    void showOrHideAd(int code);

    /** The first network on the class path, or one that does nothing. */
    static AdNetwork find() {
        try {
            Iterator<AdNetwork> found = ServiceLoader.load(AdNetwork.class).iterator();
            if (found.hasNext()) {
                AdNetwork network = found.next();
                HostLog.line("advertisements go to " + network.getClass().getName());
                return network;
            }
        } catch (ServiceConfigurationError e) {
            HostLog.problem("the advertisement network cannot be loaded: " + e.getMessage());
        }
        return new AdNetwork() {
            @Override
            public void info(int code) {}

            @Override
            public void showOrHideAd(int code) {}
        };
    }
}
