// The dialog that creates a text or voice channel; only the "+" buttons open it. The chat keeps
// the draft, so a dialog closed without creating opens again with what was typed.
import { useState, type FormEvent } from 'react';
import { apiClient } from '../../frame/api/client';
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { userMessage } from '../../frame/api/failures';
import { Backdrop } from '../../frame/ui/Backdrop';
import type { ChatChannel } from '../../frame/api/types';

export type ChannelType = 'text' | 'voice';

export interface ChannelDraft {
  type: ChannelType;
  name: string;
  topic: string;
}

export interface CreateChannelModalProps {
  appId: string;
  draft: ChannelDraft;
  onDraftChange: (draft: ChannelDraft) => void;
  onClose: () => void;
  onCreated: (channel: ChatChannel) => void;
}

const PLACEHOLDERS: Record<ChannelType, string> = {
  text: 'general, patch-notes, memes...',
  voice: 'General Voice, Squad 1, Playtest Room...',
};

const INPUT = 'w-full rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-white placeholder-slate-500 outline-none focus:border-indigo-500';

export function CreateChannelModal({ appId, draft, onDraftChange, onClose, onCreated }: CreateChannelModalProps) {
  const { type, name, topic } = draft;
  const change = (patch: Partial<ChannelDraft>) => onDraftChange({ ...draft, ...patch });
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const heading = type === 'text' ? 'Create Text Channel' : 'Create Voice Channel';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === '' || creating) return;
    setCreating(true);
    setError(null);
    try {
      const channel = await apiClient.createChatChannel(appId, trimmed, type, topic.trim() || undefined);
      onCreated(channel);
    } catch (failure) {
      console.error('Failed to create channel:', failure);
      setError(userMessage(failure, 'Failed to create channel'));
    } finally {
      setCreating(false);
    }
  };

  const typeButton = (value: ChannelType, label: string) => (
    <button
      type="button"
      aria-pressed={type === value}
      onClick={() => change({ type: value })}
      className={`flex-1 rounded-lg border px-3 py-2 text-sm font-semibold ${type === value ? 'border-indigo-500 bg-indigo-500/15 text-white' : 'border-slate-700 text-slate-400 hover:text-white'}`}
    >
      {label}
    </button>
  );

  return (
    <Backdrop label={heading} onDismiss={onClose}>
      <form onSubmit={(event) => void submit(event)} className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-bold text-white">{heading}</h2>
          <button type="button" title="Close" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white" onClick={onClose}>
            <Icon name="x" />
          </button>
        </div>
        <div>
          <p className="mb-1 text-xs font-semibold text-slate-300">Channel Type</p>
          <div className="flex gap-2">
            {typeButton('text', 'Text')}
            {typeButton('voice', 'Voice')}
          </div>
        </div>
        <label className="block">
          <span className="mb-1 block text-xs font-semibold text-slate-300">Channel Name</span>
          <input className={INPUT} required value={name} onChange={(event) => change({ name: event.target.value })} placeholder={PLACEHOLDERS[type]} autoFocus />
        </label>
        <label className="block">
          <span className="mb-1 block text-xs font-semibold text-slate-300">Topic (Optional)</span>
          <input className={INPUT} value={topic} onChange={(event) => change({ topic: event.target.value })} placeholder="What is this channel for?" />
        </label>
        <ErrorLine text={error} />
        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-lg px-3 py-2 text-sm text-slate-300 hover:bg-slate-800" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" disabled={name.trim() === '' || creating} className="rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500 disabled:opacity-40">
            {creating ? 'Creating...' : 'Create Channel'}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
