#pragma once

// Every action in one include.
#include "eng/Action.hpp"
#include "eng/CallFunc.hpp"
#include "eng/DelayTime.hpp"
#include "eng/FadeOut.hpp"
#include "eng/MoveTo.hpp"
#include "eng/Repeat.hpp"
#include "eng/RepeatForever.hpp"
#include "eng/RotateTo.hpp"
#include "eng/ScaleTo.hpp"
#include "eng/Sequence.hpp"
