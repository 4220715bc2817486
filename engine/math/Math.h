#pragma once
// The whole math module.
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vec.h"
