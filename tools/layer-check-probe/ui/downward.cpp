// Includes from below next to the rejected ones: the check must not list these.
#include "base/color.h"
#include "platform/platform.h"
#include "ui/view.h"
