// How the wrappers send arguments the caller may leave out.

// An optional text goes out as itself when it is a non-empty text, and as null otherwise.
export function optionalText(value: string | null | undefined): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}
