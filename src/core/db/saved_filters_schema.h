#pragma once

// The saved filters table and its index. The schema steps create them, and the saved filters
// store creates them again on demand before each of its statements, with these same texts, so a
// file that missed the step still works.
inline constexpr char kSavedFilters[] =
    "CREATE TABLE IF NOT EXISTS saved_filters (id TEXT NOT NULL PRIMARY KEY, screen_key TEXT NOT NULL, "
    "user_server_id INTEGER, name TEXT NOT NULL, icon_code_point INTEGER, color_value INTEGER, "
    "filter_json TEXT NOT NULL DEFAULT '{}', is_pinned INTEGER NOT NULL DEFAULT 0, last_used_at INTEGER, "
    "created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')), updated_at INTEGER NOT NULL DEFAULT "
    "(strftime('%s','now')))";

inline constexpr char kSavedFiltersIndex[] =
    "CREATE INDEX IF NOT EXISTS idx_saved_filters_scope ON saved_filters(screen_key, user_server_id)";
