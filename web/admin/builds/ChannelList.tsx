// "Distribution Channels & Packaged Builds": one row per channel with its build, and the way to
// a first or another channel.
import { Icon } from '../../frame/ui/Icon';
import type { ReleaseChannel } from '../../frame/catalog/types';
import { BUTTON, DANGER, PRIMARY } from '../ui/styles';
import { ExternalLink } from '../ui/ExternalLink';
import { cutLongText } from '../../frame/ui/long_text';
import { formatStorageBytes } from '../storage_bytes';
import { channelLine, newChannelName } from './build_rules';

export interface ChannelListProps {
  channels: Record<string, ReleaseChannel>;
  deletingChannel: string | null;
  onUpload: (channel: string) => void;
  onDelete: (channel: string) => void;
}

export function ChannelList({ channels, deletingChannel, onUpload, onDelete }: ChannelListProps) {
  const names = Object.keys(channels);
  const addChannel = () => {
    const name = newChannelName(window.prompt('Enter new channel name (e.g. release, playtest, nightly):'));
    if (name) onUpload(name);
  };
  return (
    <div>
      <div className="mb-2 flex items-center justify-between">
        <span className="text-xs font-semibold uppercase tracking-wide text-slate-400">Distribution Channels &amp; Packaged Builds</span>
        <button type="button" className={BUTTON} onClick={addChannel}>
          <Icon name="plus" className="h-3.5 w-3.5" />
          Add Channel
        </button>
      </div>
      {names.length === 0 ? (
        <div className="flex flex-col items-center gap-2 rounded-lg border border-dashed border-border p-6 text-center">
          <p className="text-sm text-slate-400">No packaged build channels uploaded yet.</p>
          <button type="button" className={PRIMARY} onClick={() => onUpload('release')}>
            <Icon name="upload" className="h-4 w-4" />
            Upload First Release Build (.zip)
          </button>
        </div>
      ) : (
        <div className="space-y-2">
          {names.map((name) => (
            <ChannelRow key={name} name={name} channel={channels[name]} deleting={deletingChannel === name} onUpload={() => onUpload(name)} onDelete={() => onDelete(name)} />
          ))}
        </div>
      )}
    </div>
  );
}

function ChannelRow({ name, channel, deleting, onUpload, onDelete }: { name: string; channel: ReleaseChannel; deleting: boolean; onUpload: () => void; onDelete: () => void }) {
  return (
    <div className="rounded-lg border border-border bg-surface p-3" data-testid="channel-row" data-channel={name}>
      <div className="flex flex-wrap items-center gap-2">
        <span className="rounded bg-primary/15 px-2 py-0.5 text-xs font-bold uppercase tracking-wide text-blue-300">{name}</span>
        <span className="font-mono text-sm text-white">{channelLine(channel)}</span>
        {channel.sizeBytes > 0 && <span className="text-xs text-slate-400">{formatStorageBytes(channel.sizeBytes)}</span>}
        <div className="ml-auto flex gap-2">
          <button type="button" className={BUTTON} onClick={onUpload}>
            <Icon name="upload" className="h-3.5 w-3.5" />
            Upload Build (.zip)
          </button>
          <button type="button" className={DANGER} title="Delete .zip archive from Cloudflare R2 and reclaim storage" disabled={deleting} onClick={onDelete}>
            <Icon name={deleting ? 'loader' : 'trash'} className={`h-3.5 w-3.5 ${deleting ? 'animate-spin' : ''}`} />
            Delete Archive
          </button>
        </div>
      </div>
      <div className="mt-2 truncate text-[11px] text-slate-500">
        Download URL: <ExternalLink url={channel.downloadUrl ?? ''} className="font-mono text-slate-300" />
      </div>
      {channel.releaseNotes && <p className="mt-1 truncate text-xs italic text-slate-400">&ldquo;{cutLongText(channel.releaseNotes).shown}&rdquo;</p>}
    </div>
  );
}
