// The "Store & Marketing Copilot": storefront copy that can be applied to the title being
// edited, channel announcements and playtest objectives to copy. Every opening starts afresh.
import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../../frame/ui/Icon';
import { Backdrop } from '../../../frame/ui/Backdrop';
import { DialogHeading } from '../../../frame/ui/DialogHeading';
import { useCopiedMark } from '../../../frame/ui/useCopiedMark';
import { BUTTON, PANEL, PRIMARY } from '../../ui/styles';
import { AnnouncementsPanel } from './AnnouncementsPanel';
import { ObjectivesPanel } from './ObjectivesPanel';
import { StorefrontPanel } from './StorefrontPanel';
import { brainstormPrompt, objectivesText, STORE_TABS, type StoreTab } from './store_listing_rules';
import { useStoreCopy } from './useStoreCopy';

interface AppliedStoreListing {
  tagline: string;
  description: string;
  tags: string[];
}

export interface StoreListingModalProps {
  isOpen: boolean;
  onClose: () => void;
  appName: string;
  currentTagline?: string;
  currentDescription?: string;
  currentTags?: string[];
  engine?: string;
  bountyAmount?: number;
  onApplyStoreListing: (listing: AppliedStoreListing) => void;
  onOpenAiAssistant?: (prompt: string) => void;
}

const APPLIED_CLOSE_MS = 1_200;
const STORE_COPIED_MS = 2_500;

const NO_TAGS: string[] = [];

export function StoreListingModal(props: StoreListingModalProps) {
  const { isOpen, appName, onClose, onOpenAiAssistant } = props;
  const copy = useStoreCopy({
    appName,
    currentTagline: props.currentTagline ?? '',
    currentDescription: props.currentDescription ?? '',
    currentTags: props.currentTags ?? NO_TAGS,
    engine: props.engine,
    bountyAmount: props.bountyAmount,
  });
  const [tab, setTab] = useState<StoreTab>('storefront');
  const { copied, copy: copyText } = useCopiedMark<'announcement' | 'objectives'>(STORE_COPIED_MS);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  useEffect(
    () => () => {
      if (closeTimer.current) clearTimeout(closeTimer.current);
    },
    [],
  );

  const { listing, listingGenerating, generateListing } = copy;
  useEffect(() => {
    if (isOpen && !listing && !listingGenerating) void generateListing();
    // Only opening and another title start it; a finished or failed run does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, appName]);

  if (!isOpen) return null;

  const chooseTab = (next: StoreTab) => {
    setTab(next);
    if (next === 'announcements' && !copy.announcement && !copy.announcementGenerating) void copy.generateAnnouncement();
    if (next === 'objectives' && copy.objectives.length === 0 && !copy.objectivesGenerating) void copy.generateObjectives();
  };

  const apply = () => {
    props.onApplyStoreListing({ tagline: copy.chosenTagline, description: copy.description, tags: copy.activeTags });
    copy.setApplied(true);
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = setTimeout(() => {
      copy.setApplied(false);
      latestClose.current();
    }, APPLIED_CLOSE_MS);
  };

  return (
    <Backdrop label="Store & Marketing Copilot" widthClass="max-w-3xl">
      <div className={PANEL}>
        <DialogHeading title="Store & Marketing Copilot" badge={appName} subtitle="Generate high-converting storefront copy, release announcements, and playtest objectives." onClose={onClose} />
        <div className="mt-4 flex gap-1 border-b border-border" role="tablist">
          {STORE_TABS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="tab"
              aria-selected={tab === entry.id}
              onClick={() => chooseTab(entry.id)}
              className={`-mb-px border-b-2 px-3 py-2 text-xs font-semibold ${tab === entry.id ? 'border-indigo-500 text-white' : 'border-transparent text-slate-400 hover:text-slate-200'}`}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <div className="mt-4 min-h-[16rem]">
          {tab === 'storefront' && <StorefrontPanel copy={copy} appName={appName} />}
          {tab === 'announcements' && <AnnouncementsPanel copy={copy} copied={copied === 'announcement'} onCopy={(text) => void copyText('announcement', text)} />}
          {tab === 'objectives' && (
            <ObjectivesPanel
              copy={copy}
              copied={copied === 'objectives'}
              onCopy={() => {
                if (copy.objectives.length > 0) void copyText('objectives', objectivesText(copy.objectives));
              }}
            />
          )}
        </div>
        <div className="mt-5 flex items-center gap-2 border-t border-border pt-4">
          {onOpenAiAssistant && (
            <button
              type="button"
              className={BUTTON}
              onClick={() => {
                onClose();
                onOpenAiAssistant(brainstormPrompt(appName));
              }}
            >
              <Icon name="bot" className="h-3.5 w-3.5" />
              Brainstorm in Copilot
            </button>
          )}
          <div className="ml-auto flex gap-2">
            <button type="button" className={BUTTON} onClick={onClose}>
              Cancel
            </button>
            {tab === 'storefront' && (
              <button type="button" className={PRIMARY} disabled={listingGenerating || !listing} onClick={apply}>
                <Icon name="check" className="h-4 w-4" />
                {copy.applied ? 'Applied to Project!' : 'Apply to Store Listing'}
              </button>
            )}
          </div>
        </div>
      </div>
    </Backdrop>
  );
}
