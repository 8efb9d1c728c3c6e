#pragma once

// Engine-internal links between the node tree, the director and the view.
namespace eng {
class Node;
namespace detail {

// Nodes with timers, actions or an update callback that are running get ticked every frame.
void registerTicking(Node* node);
void unregisterTicking(Node* node);

// Bumped whenever a renderer is created or destroyed: textures made for an older renderer
// are gone with it and must be made again.
unsigned rendererEpoch();
void bumpRendererEpoch();

} // namespace detail
} // namespace eng
