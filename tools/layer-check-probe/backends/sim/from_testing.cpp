// A backend reaching the test support and the programs above it.
#include "main/desktop/desktop_app.h"
#include "testing/sim_world.h"
