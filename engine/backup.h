// A backup of one definition into the backup store.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace quillet {

// Backs up the definition of a row of the backup list (-1: nothing selected).
// Reports what went wrong; a backup is reported done only when its archive is sound.
void RunBackup(int32_t row);

// The clock the archive names are taken from.
extern ClockTime (*BackupClock)();

}  // namespace quillet
