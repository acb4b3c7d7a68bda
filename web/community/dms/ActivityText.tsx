// A friend's activity: a tool sign in purple while developing, a game pad in green otherwise.
import type { ActivityLine } from './dm_rules';

export function ActivityText({ line }: { line: ActivityLine }) {
  return <span className={line.tone === 'developing' ? 'text-purple-400' : 'text-emerald-400'}>{line.text}</span>;
}
