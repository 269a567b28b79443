#pragma once

// The end-to-end run's looks at the Restore dialog ("RestoreDialog") and,
// after it, the Backup dialog ("BackupDialog").
void RegisterBackupEndToEndStep();
