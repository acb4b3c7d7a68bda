// The store dialog's three generations, each with its own busy flag; a result that arrives
// after the dialog has gone is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { aiService, type AnnouncementDraft, type StoreListingDraft } from '../../../frame/ai/ai_service';
import { mergeTags, objectivesDescription } from './store_listing_rules';

export interface StoreCopyInputs {
  appName: string;
  currentTagline: string;
  currentDescription: string;
  currentTags: string[];
  engine?: string;
  bountyAmount?: number;
}

export function useStoreCopy(inputs: StoreCopyInputs) {
  const [tone, setTone] = useState('Punchy & High-Octane');
  const [listingGenerating, setListingGenerating] = useState(false);
  const [listing, setListing] = useState<StoreListingDraft | null>(null);
  const [chosenTagline, setChosenTagline] = useState('');
  const [description, setDescription] = useState('');
  const [activeTags, setActiveTags] = useState<string[]>(inputs.currentTags);
  const [applied, setApplied] = useState(false);

  const [channel, setChannel] = useState('discord');
  const [event, setEvent] = useState('new_build');
  const [version, setVersion] = useState('0.1.0');
  const [highlights, setHighlights] = useState('');
  const [announcementGenerating, setAnnouncementGenerating] = useState(false);
  const [announcement, setAnnouncement] = useState<AnnouncementDraft | null>(null);

  const [objectivesGenerating, setObjectivesGenerating] = useState(false);
  const [objectives, setObjectives] = useState<string[]>([]);

  // Read by the generations when they start, so a click always sends what is on screen.
  const live = useRef({ inputs, tone, channel, event, version, highlights, description, activeTags });
  live.current = { inputs, tone, channel, event, version, highlights, description, activeTags };
  const busy = useRef({ listing: false, announcement: false, objectives: false });
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const generateListing = useCallback(async () => {
    if (busy.current.listing) return;
    busy.current.listing = true;
    setListingGenerating(true);
    setApplied(false);
    const { inputs: title, tone: chosenTone } = live.current;
    try {
      const result = await aiService.generateStoreListing({
        appName: title.appName,
        currentTagline: title.currentTagline,
        currentDescription: title.currentDescription,
        currentTags: title.currentTags,
        engine: title.engine,
        tone: chosenTone,
      });
      if (!alive.current) return;
      setListing(result);
      setChosenTagline(result.selectedTagline);
      setDescription(result.description);
      setActiveTags(mergeTags(title.currentTags, result.suggestedTags));
    } catch (error) {
      console.error('Failed to generate store listing:', error);
    } finally {
      busy.current.listing = false;
      if (alive.current) setListingGenerating(false);
    }
  }, []);

  const generateAnnouncement = useCallback(async () => {
    if (busy.current.announcement) return;
    busy.current.announcement = true;
    setAnnouncementGenerating(true);
    const now = live.current;
    try {
      const result = await aiService.generateAnnouncement({
        appName: now.inputs.appName,
        channel: now.channel,
        announcementType: now.event,
        versionNumber: now.version,
        highlights: now.highlights,
        bountyAmount: now.inputs.bountyAmount,
      });
      if (alive.current) setAnnouncement(result);
    } catch (error) {
      console.error('Failed to generate announcement:', error);
    } finally {
      busy.current.announcement = false;
      if (alive.current) setAnnouncementGenerating(false);
    }
  }, []);

  const generateObjectives = useCallback(async () => {
    if (busy.current.objectives) return;
    busy.current.objectives = true;
    setObjectivesGenerating(true);
    const now = live.current;
    try {
      const result = await aiService.generatePlaytestObjectives({
        appName: now.inputs.appName,
        description: objectivesDescription(now.description, now.inputs.currentDescription),
        tags: now.activeTags,
      });
      if (alive.current) setObjectives(result);
    } catch (error) {
      console.error('Failed to generate objectives:', error);
    } finally {
      busy.current.objectives = false;
      if (alive.current) setObjectivesGenerating(false);
    }
  }, []);

  return {
    tone,
    setTone,
    listingGenerating,
    listing,
    chosenTagline,
    setChosenTagline,
    description,
    setDescription,
    activeTags,
    setActiveTags,
    applied,
    setApplied,
    generateListing,
    channel,
    setChannel,
    event,
    setEvent,
    version,
    setVersion,
    highlights,
    setHighlights,
    announcementGenerating,
    announcement,
    generateAnnouncement,
    objectivesGenerating,
    objectives,
    generateObjectives,
  };
}

export type StoreCopy = ReturnType<typeof useStoreCopy>;
