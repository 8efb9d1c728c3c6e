#include "eng/core/Layer.hpp"

#include "eng/core/Director.hpp"

namespace eng {

RefPtr<Layer> Layer::create() {
    return eng::create<Layer>();
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

void Layer::onKeyReleased(int, Event&) {}

} // namespace eng
