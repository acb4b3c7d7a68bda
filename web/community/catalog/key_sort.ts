// Sorting by numeric keys worked out once per entry, rather than at every comparison.

// Whole-number keys of small ranges (scores, percentages, name places) packed with each entry's
// place into one exact number per entry, sorted by the engine's own numeric sort: the entries'
// places in key order, ties in their order. None when the keys do not fit in one number.
function packedOrder(keys: Float64Array, count: number, width: number): Uint32Array | null {
  const lows: number[] = [];
  const spans: number[] = [];
  let room = count;
  for (let column = 0; column < width; column++) {
    let low = Infinity;
    let high = -Infinity;
    for (let index = column; index < keys.length; index += width) {
      const key = keys[index];
      if (!Number.isInteger(key)) return null;
      if (key < low) low = key;
      if (key > high) high = key;
    }
    const span = high - low + 1;
    room *= span;
    if (room > Number.MAX_SAFE_INTEGER) return null;
    lows.push(low);
    spans.push(span);
  }
  const packed = new Float64Array(count);
  for (let index = 0; index < count; index++) {
    let value = 0;
    for (let column = 0; column < width; column++) value = value * spans[column] + (keys[index * width + column] - lows[column]);
    packed[index] = value * count + index;
  }
  packed.sort();
  const order = new Uint32Array(count);
  for (let index = 0; index < count; index++) order[index] = packed[index] % count;
  return order;
}

// The entries sorted by their keys, ties kept in their order; none when a key is not a number
// (the caller then compares such entries its own way).
export function byKeys<T>(scored: T[], keysOf: (entry: T) => number[]): T[] | null {
  const count = scored.length;
  if (count === 0) return scored;
  const width = keysOf(scored[0]).length;
  const keys = new Float64Array(count * width);
  for (let index = 0; index < count; index++) {
    const row = keysOf(scored[index]);
    for (let column = 0; column < width; column++) {
      const key = row[column];
      if (Number.isNaN(key) || key === Infinity || key === -Infinity) return null;
      keys[index * width + column] = key;
    }
  }
  const packed = packedOrder(keys, count, width);
  if (packed) return Array.from(packed, (index) => scored[index]);
  const places = Array.from({ length: count }, (_, index) => index);
  places.sort((a, b) => {
    for (let column = 0; column < width; column++) {
      const difference = keys[a * width + column] - keys[b * width + column];
      if (difference !== 0) return difference;
    }
    return 0;
  });
  return places.map((index) => scored[index]);
}
