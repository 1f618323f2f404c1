// Only what the bridge may include: the check passes this folder.
#include <gtest/gtest.h>

#include "../bridge/neighbour.h"
#include "base/color.h"
#include "bridge/neighbour.h"
#include "neighbour.h"
#include "nlohmann/json.hpp"
#include "ui/view.h"
