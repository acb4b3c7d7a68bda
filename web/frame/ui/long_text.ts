// How much of a long outside text is drawn at first. A chat message, a pitch or a release note
// can be megabytes long; laying all of it out freezes the window, so the first part is drawn and
// the rest only when the reader asks for it. Lengths are counted as the page counts text
// (UTF-16 units, like a composer's counter), and a cut never splits a surrogate pair.
export const LONG_TEXT_LIMIT = 20_000;

export interface LongTextCut {
  shown: string;
  cut: boolean;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

// Where a text longer than `limit` is cut: at `limit`, or one before it where the unit at the
// cut would leave a pair's first half without its second.
export function cutPosition(text: string, limit: number = LONG_TEXT_LIMIT): number {
  if (text.length <= limit) return text.length;
  const at = Math.max(0, limit);
  return at > 0 && isHighSurrogate(text.charCodeAt(at - 1)) && isLowSurrogate(text.charCodeAt(at)) ? at - 1 : at;
}

// The text's first `limit` units, and whether anything was left out.
export function cutLongText(text: string, limit: number = LONG_TEXT_LIMIT): LongTextCut {
  const at = cutPosition(text, limit);
  return at === text.length ? { shown: text, cut: false } : { shown: text.slice(0, at), cut: true };
}

// A text drawn whole on request is drawn in pieces of about this many characters, each when it
// comes near the view: laying a piece out takes a few milliseconds, the whole of a 10 MB text
// seconds.
const PIECE_LENGTH = 20_000;

// Where a text drawn whole is cut into pieces: the first piece is the part drawn before the
// request (it ends at `first`), each next one ends after the last line break of its second half,
// else at its full length; no cut splits a surrogate pair. Gives each piece's end.
export function pieceEnds(text: string, first: number, size: number = PIECE_LENGTH): number[] {
  const ends: number[] = [];
  let start = cutPosition(text, first);
  if (start > 0 || text.length === 0) ends.push(start);
  while (start < text.length) {
    let end = start + size;
    if (end >= text.length) end = text.length;
    else {
      const lineEnd = text.lastIndexOf('\n', end - 1);
      end = lineEnd >= start + size / 2 ? lineEnd + 1 : start + cutPosition(text.slice(start, end + 1), size);
      if (end === start) end = start + 1;
    }
    ends.push(end);
    start = end;
  }
  return ends;
}
