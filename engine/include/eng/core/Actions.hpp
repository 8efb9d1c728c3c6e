#pragma once

// Every action in one include.
#include "eng/core/Action.hpp"
#include "eng/core/CallFunc.hpp"
#include "eng/core/FadeOut.hpp"
#include "eng/core/MoveTo.hpp"
#include "eng/core/RepeatForever.hpp"
#include "eng/core/RotateTo.hpp"
#include "eng/core/ScaleTo.hpp"
#include "eng/core/Sequence.hpp"
