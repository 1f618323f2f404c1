// A header of the probe's simulated backend.
#pragma once
