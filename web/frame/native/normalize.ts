// How the wrappers send arguments the caller may leave out.

// An optional text goes out as itself when it is a non-empty text, and as null otherwise.
export function optionalText(value: string | null | undefined): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// An optional byte count goes out as itself when it is a positive whole number, and as null
// (unknown) otherwise: records write 0 for a size they do not know.
export function optionalByteCount(value: number | null | undefined): number | null {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0 ? value : null;
}
