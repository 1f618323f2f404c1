// Included beside its user: resolved in the including file's folder, so the bridge's own.
#pragma once
