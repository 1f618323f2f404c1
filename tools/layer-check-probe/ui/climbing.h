// The same through a relative path that climbs out of the layer's folder.
#include "../app/components/brand.h"
