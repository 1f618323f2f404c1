// The view layer reaching up into the app: the include check must reject it.
#include "app/services/prefs.h"
