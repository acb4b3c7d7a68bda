// The last entries of a long list reply, found in its text without reading the rest of it: a
// channel is shown at its end, and reading 13 MB of a 50,000-message reply first held its newest
// rows back by a quarter of a second. The text is walked back from its end, and only the entries
// found are read. In JSON a quote is part of a text exactly when an odd run of backslashes
// stands before it, so the walk tells texts from structure as a reading from the start does.
// Where the reply is not laid out as a record whose last field is the list, the walk gives up
// (null) and the reply is read whole first, as before; whether the whole text is JSON is still
// told by reading it whole, which the caller does next.

const QUOTE = 0x22;
const BACKSLASH = 0x5c;

const isSpace = (code: number) => code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;

function spaceBefore(text: string, at: number): number {
  let index = at;
  while (index >= 0 && isSpace(text.charCodeAt(index))) index--;
  return index;
}

// The opening quote of the text whose closing quote is at `close`; -1 if there is none.
function textStart(text: string, close: number): number {
  let from = close - 1;
  for (;;) {
    const quote = text.lastIndexOf('"', from);
    if (quote < 0) return -1;
    let slashes = 0;
    while (text.charCodeAt(quote - 1 - slashes) === BACKSLASH) slashes++;
    if (slashes % 2 === 0) return quote;
    from = quote - 1;
  }
}

export interface ListTail {
  // The list's last entries, as read from their own text, in list order; more entries come
  // before them.
  entries: unknown[];
}

// Where the last `wanted` entries of the list that closes at `close` start: after the comma
// that ends the entry before them. -1 where the list has no more entries than that, or its text
// does not nest.
function lastEntriesStart(text: string, close: number, wanted: number): number {
  let depth = 0;
  let commas = 0;
  let entryEnd = -1;
  for (let index = close - 1; index >= 0; index--) {
    const code = text.charCodeAt(index);
    if (code === QUOTE) {
      index = textStart(text, index);
      if (index < 0) return -1;
      if (depth === 0) entryEnd = index;
      continue;
    }
    if (isSpace(code)) continue;
    if (code === 0x5d || code === 0x7d) {
      if (depth === 0) entryEnd = index;
      depth++;
    } else if (code === 0x5b || code === 0x7b) {
      // The list's own bracket, with no more than `wanted` entries after it.
      if (depth === 0) return -1;
      depth--;
    } else if (depth > 0) {
      continue;
    } else if (code === 0x2c) {
      if (entryEnd < 0) return -1;
      if (++commas === wanted) return index + 1;
      entryEnd = -1;
    } else {
      // The last character of a number, `true`, `false` or `null`.
      entryEnd = index;
    }
  }
  return -1;
}

// The closing quote of the text that opens at `open`; -1 if there is none.
function textEnd(text: string, open: number): number {
  let from = open + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) return -1;
    let slashes = 0;
    while (text.charCodeAt(quote - 1 - slashes) === BACKSLASH) slashes++;
    if (slashes % 2 === 0) return quote;
    from = quote + 1;
  }
}

// Does the reply open as a record whose first field, `field`, holds a list?
function opensWithList(text: string, field: string): boolean {
  let index = 0;
  const skip = () => {
    while (index < text.length && isSpace(text.charCodeAt(index))) index++;
  };
  skip();
  if (text.charCodeAt(index) !== 0x7b) return false;
  index++;
  skip();
  if (text.charCodeAt(index) !== QUOTE) return false;
  const keyEnd = textEnd(text, index);
  if (keyEnd < 0) return false;
  let key: unknown;
  try {
    key = JSON.parse(text.slice(index, keyEnd + 1));
  } catch {
    return false;
  }
  index = keyEnd + 1;
  skip();
  if (key !== field || text.charCodeAt(index) !== 0x3a) return false;
  index++;
  skip();
  return text.charCodeAt(index) === 0x5b;
}

// The last `wanted` entries of the reply's list `field`, when the reply is a record that opens
// with that field and closes with a list, and that list has more entries than wanted; null
// otherwise (the reply is then read whole first, as any other). `head` is the reply's text from
// its start and `end` its text up to its end, each as long as the caller has read (the whole text
// for both, or a part of it): only the entries' own text is walked and read, so a long reply's
// last part is enough, and a part too short to hold them gives null. A part cut in the middle of
// a text is only ever walked into where it starts, where the walk then runs out. Were the
// record's last list another field's after all, the whole reading that follows finds that the
// entries differ (list_worker.ts).
export function listTail(head: string, end: string, field: string, wanted: number): ListTail | null {
  if (wanted <= 0 || !opensWithList(head, field)) return null;
  const last = spaceBefore(end, end.length - 1);
  if (end.charCodeAt(last) !== 0x7d) return null;
  const close = spaceBefore(end, last - 1);
  if (end.charCodeAt(close) !== 0x5d) return null;
  const from = lastEntriesStart(end, close, wanted);
  if (from < 0) return null;
  let entries: unknown;
  try {
    entries = JSON.parse(`[${end.slice(from, close)}]`);
  } catch {
    return null;
  }
  return Array.isArray(entries) && entries.length === wanted ? { entries } : null;
}
