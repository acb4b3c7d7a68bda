// The titles of a catalogue reply just parsed. A long one tells its first rows first, for the
// library's first screen, then reads the rest in slices a task each once that screen is drawn
// (reading 20,000 titles at once had been one task of some 100 ms, before the library showed).
import { LIBRARY_FIRST_ROWS, LONG_CATALOGUE_FROM } from '../catalog/library_first';
import type { CatalogApp } from '../catalog/types';
import { afterDrawing } from '../ui/after_drawing';
import { readPart, SLICE_ROWS } from './list_reading';

// After the frame that draws the first rows: the task that renders them is queued when they are
// told, so the wait for a frame starts after it (a frame before it had let the next slice run
// ahead of their drawing).
const drawn = () => new Promise<void>((resolve) => setTimeout(() => afterDrawing(resolve), 0));
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// `take` makes the records the list holds of titles just read (follow marks, built-in pictures).
// The parts put together are what reading the whole list at once gives: each entry is read alone.
export async function readTitles(raw: readonly unknown[], take: (titles: CatalogApp[]) => CatalogApp[], onFirst?: (rows: CatalogApp[]) => void): Promise<CatalogApp[]> {
  const read = (from: number, to: number) => take(readPart('apps', raw.slice(from, to)) as CatalogApp[]);
  if (raw.length < LONG_CATALOGUE_FROM) return read(0, raw.length);
  const first: CatalogApp[] = [];
  let end = 0;
  // As many entries as it takes to fill the first rows: one without an id is dropped.
  while (first.length < LIBRARY_FIRST_ROWS && end < raw.length) {
    const to = Math.min(raw.length, end + LIBRARY_FIRST_ROWS - first.length);
    first.push(...read(end, to));
    end = to;
  }
  onFirst?.(first);
  const parts: CatalogApp[][] = [first];
  for (let start = end; start < raw.length; start += SLICE_ROWS) {
    await (start === end ? drawn() : nextTask());
    parts.push(read(start, Math.min(raw.length, start + SLICE_ROWS)));
  }
  return ([] as CatalogApp[]).concat(...parts);
}
