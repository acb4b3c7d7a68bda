// Records read from a reply each hold their own copy of every string, although a channel's
// messages name the same channel, title, author and role over and over: at 50,000 messages those
// copies were a third of the channel's memory. The fields whose values repeat are given one copy
// of each value, taken from the records before them.

// The strings already held, by value.
export type TextTable = Map<string, string>;

// A table of the values `records` hold in `fields`, for records read later to share.
export function textTable(records: readonly object[], fields: readonly string[]): TextTable {
  const table: TextTable = new Map();
  for (const record of records) {
    for (const field of fields) {
      const value = (record as Record<string, unknown>)[field];
      if (typeof value === 'string' && !table.has(value)) table.set(value, value);
    }
  }
  return table;
}

// Gives the fresh `records` (not yet shown, so theirs to change) the table's copy of each value it
// holds, and adds the values it does not. The table grows with the distinct values only.
export function shareTexts(records: readonly object[], fields: readonly string[], table: TextTable = new Map()): TextTable {
  for (const record of records) {
    const entry = record as Record<string, unknown>;
    for (const field of fields) {
      const value = entry[field];
      if (typeof value !== 'string') continue;
      const held = table.get(value);
      if (held === undefined) table.set(value, value);
      else entry[field] = held;
    }
  }
  return table;
}
