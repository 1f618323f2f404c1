// A header of the probe's app layer.
#pragma once
