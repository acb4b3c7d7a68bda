// Copying a cut text copies the whole of it. The rule: a copy whose selection reaches the cut of
// a text drawn in part (it holds the last character drawn, or goes past it) puts into the
// clipboard that text from where the selection starts in it to its very end, not only the part
// drawn; whatever else the selection holds before and after it is copied as it reads. A
// selection that stays inside the drawn part copies as the browser copies it.
//
// One listener on the document serves every cut text on the page: a selection may start in
// another row, before the cut text, so the copy event would not reach the text's own element.

// A text drawn whole on request is drawn in pieces as they come near the view, each a block of
// its own: a copy whose selection takes in any of it puts into the clipboard the text the
// selection spans, from the whole text (a piece not drawn counts whole where the selection passes
// it, and the browser's copy would put a line break between two pieces), and whatever else the
// selection holds before and after it as it reads.

export interface CutTextEntry {
  // The element that holds the drawn part (and, after it, the button that draws the rest).
  element: HTMLElement;
  // The whole text, of which the element's text before `drawnLength` is the start.
  whole: () => string;
  drawnLength: number;
}

export interface PiecedTextEntry {
  element: HTMLElement;
  whole: () => string;
  // The element of each piece, in order, with where it starts and ends in the whole text and
  // whether its text is drawn.
  pieces: () => readonly { element: Element; from: number; to: number; drawn: boolean }[];
}

// The part of the whole text a copy of the selection takes from it, or null when the browser's
// own copy gives the text as it reads.
interface Entry {
  element: HTMLElement;
  whole: () => string;
  covered: (selection: Range) => { from: number; to: number } | null;
}

const entries = new Set<Entry>();

// How many characters of the element's text lie before the boundary point: 0 for a point before
// the element, the element's whole text length for one after it.
function offsetIn(element: Element, node: Node, offset: number): number {
  const range = element.ownerDocument.createRange();
  range.selectNodeContents(element);
  if (range.comparePoint(node, offset) < 0) return 0;
  if (range.comparePoint(node, offset) > 0) return Number.POSITIVE_INFINITY;
  range.setEnd(node, offset);
  return range.toString().length;
}

function cutCovered(entry: CutTextEntry) {
  return (selection: Range) => {
    const from = offsetIn(entry.element, selection.startContainer, selection.startOffset);
    const to = offsetIn(entry.element, selection.endContainer, selection.endOffset);
    return from < entry.drawnLength && to >= entry.drawnLength ? { from, to: Number.POSITIVE_INFINITY } : null;
  };
}

// Where in the whole text a boundary point lies: in a drawn piece at its character, before or in
// a piece not drawn at that piece's start (a point that passes it lies at its end).
function pointIn(pieces: ReturnType<PiecedTextEntry['pieces']>, node: Node, offset: number, total: number): number {
  for (const piece of pieces) {
    const at = offsetIn(piece.element, node, offset);
    if (at === 0) return piece.from;
    if (at !== Number.POSITIVE_INFINITY) return piece.drawn ? Math.min(piece.to, piece.from + at) : piece.from;
  }
  return total;
}

function piecedCovered(entry: PiecedTextEntry) {
  return (selection: Range) => {
    const pieces = entry.pieces();
    const total = pieces.length > 0 ? pieces[pieces.length - 1].to : 0;
    const from = pointIn(pieces, selection.startContainer, selection.startOffset, total);
    const to = pointIn(pieces, selection.endContainer, selection.endOffset, total);
    return from < to ? { from, to } : null;
  };
}

const inDocumentOrder = (a: Entry, b: Entry) => (a.element.compareDocumentPosition(b.element) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1);

// What a copy of the selection's range puts into the clipboard, or null when no text drawn in
// part is reached (the browser's own copy stands).
function copiedText(selection: Range, texts: Iterable<Entry>): string | null {
  const reached = [...texts]
    .filter((entry) => entry.element.isConnected && selection.intersectsNode(entry.element))
    .map((entry) => ({ entry, span: entry.covered(selection) }))
    .filter((found): found is { entry: Entry; span: { from: number; to: number } } => found.span !== null)
    .sort((a, b) => inDocumentOrder(a.entry, b.entry));
  if (reached.length === 0) return null;
  const doc = reached[0].entry.element.ownerDocument;
  const parts: string[] = [];
  const gap = doc.createRange();
  gap.setStart(selection.startContainer, selection.startOffset);
  let endsInside = false;
  for (const { entry, span } of reached) {
    const element = entry.element;
    if (span.from === 0 && !element.contains(selection.startContainer)) {
      gap.setEndBefore(element);
      parts.push(gap.toString());
    }
    parts.push(entry.whole().slice(span.from, span.to));
    endsInside = element.contains(selection.endContainer);
    if (endsInside) break;
    gap.setStartAfter(element);
  }
  if (!endsInside) {
    gap.setEnd(selection.endContainer, selection.endOffset);
    parts.push(gap.toString());
  }
  return parts.join('');
}

function onCopy(event: ClipboardEvent): void {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return;
  const text = copiedText(selection.getRangeAt(0), entries);
  if (text === null) return;
  event.clipboardData.setData('text/plain', text);
  event.preventDefault();
}

function register(entry: Entry): () => void {
  if (entries.size === 0) document.addEventListener('copy', onCopy);
  entries.add(entry);
  return () => {
    entries.delete(entry);
    if (entries.size === 0) document.removeEventListener('copy', onCopy);
  };
}

// Keeps a cut text in the copy rule while it is drawn in part; the returned function ends that.
export const registerCutText = (entry: CutTextEntry) => register({ element: entry.element, whole: entry.whole, covered: cutCovered(entry) });

// Keeps a text drawn in pieces in the copy rule while it is; the returned function ends that.
export const registerPiecedText = (entry: PiecedTextEntry) => register({ element: entry.element, whole: entry.whole, covered: piecedCovered(entry) });
