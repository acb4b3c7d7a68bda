// The announcements tab: channel, event, version and highlights, and the formatted text to copy.
import { Icon } from '../../../frame/ui/Icon';
import { BUTTON, INPUT, LABEL, PRIMARY } from '../../ui/styles';
import type { StoreCopy } from './useStoreCopy';
import { CHANNELS, EVENTS } from './store_listing_rules';

export function AnnouncementsPanel({ copy, copied, onCopy }: { copy: StoreCopy; copied: boolean; onCopy: (text: string) => void }) {
  const channelCaps = copy.channel.toUpperCase();
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3">
        <label>
          <span className={LABEL}>Target Channel</span>
          <select className={INPUT} value={copy.channel} onChange={(event) => copy.setChannel(event.target.value)}>
            {CHANNELS.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span className={LABEL}>Announcement Event</span>
          <select className={INPUT} value={copy.event} onChange={(event) => copy.setEvent(event.target.value)}>
            {EVENTS.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span className={LABEL}>Version Number</span>
          <input className={INPUT} placeholder="e.g. 0.2.4" value={copy.version} onChange={(event) => copy.setVersion(event.target.value)} />
        </label>
        <label className="col-span-2">
          <span className={LABEL}>Optional Highlights / Specific Patch Notes</span>
          <textarea
            rows={2}
            className={INPUT}
            placeholder="e.g. Fixed weapon reload bug, added 2 new maps, reduced server tick delay"
            value={copy.highlights}
            onChange={(event) => copy.setHighlights(event.target.value)}
          />
        </label>
      </div>
      <button type="button" className={PRIMARY} disabled={copy.announcementGenerating} onClick={() => void copy.generateAnnouncement()}>
        <Icon name={copy.announcementGenerating ? 'loader' : 'sparkles'} className={`h-4 w-4 ${copy.announcementGenerating ? 'animate-spin' : ''}`} />
        Generate Announcement
      </button>

      {copy.announcementGenerating && (
        <p className="flex items-center gap-2 text-sm text-slate-300">
          <Icon name="loader" className="h-4 w-4 animate-spin" />
          Formatting announcement for {channelCaps}...
        </p>
      )}
      {copy.announcement && !copy.announcementGenerating && (
        <div>
          <div className="mb-1 flex items-center justify-between">
            <span className={LABEL}>Formatted Announcement Output ({channelCaps})</span>
            <button type="button" className={BUTTON} onClick={() => onCopy(copy.announcement?.formattedContent ?? '')}>
              <Icon name={copied ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
              {copied ? 'Copied!' : 'Copy to Clipboard'}
            </button>
          </div>
          <div className="max-h-64 overflow-y-auto whitespace-pre-wrap rounded-lg border border-border bg-background p-3 text-sm text-slate-200" data-testid="announcement-output">
            {copy.announcement.formattedContent}
          </div>
        </div>
      )}
    </div>
  );
}
