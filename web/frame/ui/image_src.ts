// Catalogue images are addresses of the page's own origin or absolute addresses, used as given.
export function imageSrc(url: unknown): string | undefined {
  if (typeof url !== 'string') return undefined;
  const trimmed = url.trim();
  return trimmed === '' ? undefined : trimmed;
}
