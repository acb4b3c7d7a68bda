// An address from the web API: a link that opens outside the page when it is https, plain
// selectable text otherwise.
import type { ReactNode } from 'react';

export function httpsHref(url: unknown): string | null {
  if (typeof url !== 'string') return null;
  try {
    return new URL(url).protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

export function ExternalLink({ url, className, children }: { url: string; className?: string; children?: ReactNode }) {
  const href = httpsHref(url);
  if (!href) return <span className={`select-all ${className ?? ''}`}>{children ?? url}</span>;
  return (
    <a href={href} target="_blank" rel="noopener noreferrer" className={`select-all hover:underline ${className ?? ''}`}>
      {children ?? url}
    </a>
  );
}
