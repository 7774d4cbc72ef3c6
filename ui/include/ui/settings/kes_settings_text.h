#pragma once
// The brand settings and the repository entries in the settings notation, as parts of the
// Settings text. Failures stay in the writer or the reader (see notation.h).

#include "feed/repository_list.h"
#include "ui/settings/kes_settings.h"
#include "ui/settings/notation.h"

namespace tolvane::ui {

// Writes the field `kesmark` of the Settings record being written: its name, then the record with
// its nine fields in declared order, each followed by the unknown fields kept after it.
void serialize_kes_settings(NotationWriter& writer, const KesSettings& settings);

// Reads a KesSettings record, its name optional; absent fields take default_kes_settings(). Fields
// of other names, in the record and in its repository entries, are kept in its unknown fields.
KesSettings deserialize_kes_settings(NotationReader& reader);

// Reads one repository entry, the reader past the entry's optional record name. Absent fields
// read as enabled, status Offline, the rest empty.
feed::RepositoryConfig deserialize_repository_config(NotationReader& reader);
// The same, appending the fields of names it does not know to `unknown` (when given).
feed::RepositoryConfig deserialize_repository_config(NotationReader& reader, UnknownFields* unknown);

}  // namespace tolvane::ui
