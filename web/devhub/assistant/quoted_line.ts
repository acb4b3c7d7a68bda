// Model-written text shown on a card as data: one line (every run of white space or control
// characters becomes one space) and at most a few words long, so that it can neither reach the
// card's own words nor push them and the Run button out of sight.
import { cutPosition } from '../../frame/ui/long_text';

export const QUOTE_LIMIT = 100;

export interface QuotedLine {
  line: string;
  // Characters of the collapsed text the line holds, before any ellipsis.
  kept: number;
  // The line is not the whole text as written (collapsed or cut).
  partial: boolean;
}

function collapsedLine(text: string): string {
  return text.replace(/[\s\p{Cc}]+/gu, ' ').trim();
}

export function quotedLine(text: string, limit: number = QUOTE_LIMIT): QuotedLine {
  const collapsed = collapsedLine(text);
  const at = cutPosition(collapsed, limit);
  const cut = at < collapsed.length;
  return { line: cut ? `${collapsed.slice(0, at)}…` : collapsed, kept: at, partial: cut || collapsed !== text };
}
