// Copying a cut text copies the whole of it. The rule: a copy whose selection reaches the cut of
// a text drawn in part (it holds the last character drawn, or goes past it) puts into the
// clipboard that text from where the selection starts in it to its very end, not only the part
// drawn; whatever else the selection holds before and after it is copied as it reads. A
// selection that stays inside the drawn part copies as the browser copies it.
//
// One listener on the document serves every cut text on the page: a selection may start in
// another row, before the cut text, so the copy event would not reach the text's own element.

export interface CutTextEntry {
  // The element that holds the drawn part (and, after it, the button that draws the rest).
  element: HTMLElement;
  // The whole text, of which the element's text before `drawnLength` is the start.
  whole: () => string;
  drawnLength: number;
}

const entries = new Set<CutTextEntry>();

// How many characters of the element's text lie before the boundary point: 0 for a point before
// the element, the element's whole text length for one after it.
function offsetIn(element: HTMLElement, node: Node, offset: number): number {
  const range = element.ownerDocument.createRange();
  range.selectNodeContents(element);
  if (range.comparePoint(node, offset) < 0) return 0;
  if (range.comparePoint(node, offset) > 0) return Number.POSITIVE_INFINITY;
  range.setEnd(node, offset);
  return range.toString().length;
}

const inDocumentOrder = (a: CutTextEntry, b: CutTextEntry) => (a.element.compareDocumentPosition(b.element) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1);

// What a copy of the selection's range puts into the clipboard, or null when no cut text is
// reached (the browser's own copy stands).
function copiedText(selection: Range, cutTexts: Iterable<CutTextEntry>): string | null {
  const reached = [...cutTexts]
    .filter((entry) => entry.element.isConnected && selection.intersectsNode(entry.element))
    .map((entry) => ({
      entry,
      from: offsetIn(entry.element, selection.startContainer, selection.startOffset),
      to: offsetIn(entry.element, selection.endContainer, selection.endOffset),
    }))
    .filter(({ entry, from, to }) => from < entry.drawnLength && to >= entry.drawnLength)
    .sort((a, b) => inDocumentOrder(a.entry, b.entry));
  if (reached.length === 0) return null;
  const doc = reached[0].entry.element.ownerDocument;
  const parts: string[] = [];
  const gap = doc.createRange();
  gap.setStart(selection.startContainer, selection.startOffset);
  let endsInside = false;
  for (const { entry, from } of reached) {
    const element = entry.element;
    if (from === 0 && !element.contains(selection.startContainer)) {
      gap.setEndBefore(element);
      parts.push(gap.toString());
    }
    parts.push(entry.whole().slice(from));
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

// Keeps a cut text in the copy rule while it is drawn in part; the returned function ends that.
export function registerCutText(entry: CutTextEntry): () => void {
  if (entries.size === 0) document.addEventListener('copy', onCopy);
  entries.add(entry);
  return () => {
    entries.delete(entry);
    if (entries.size === 0) document.removeEventListener('copy', onCopy);
  };
}
