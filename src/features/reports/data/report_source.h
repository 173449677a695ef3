#pragma once

// Where the figures on a local report's screen come from: the device's own books, or the
// server's figures pulled on demand.
enum class ReportSource { local, server };
