// The catalogue view, "Explore Games": every title ranked as a never-ending Next Fest, with plain
// and AI search, sections, genres, sort orders, the featured title, the scout shortcut, the way
// into Greenlight and the "What Should I Play?" dialog.
import { useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { aiService, type SemanticMatch } from '../../frame/ai/ai_service';
import type { CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { afterDrawing } from '../../frame/ui/after_drawing';
import { CatalogGrid } from './CatalogGrid';
import { CatalogControls } from './CatalogControls';
import { CatalogHeader } from './CatalogHeader';
import { AiBanner, CatalogEmptyState, GreenlightStrip } from './CatalogNotices';
import { CatalogRecommendModal } from './CatalogRecommendModal';
import {
  aiBannerTitle,
  catalogTags,
  emptyStateText,
  featuredTitle,
  firstInOrder,
  keepScored,
  matchesById,
  orderKept,
  orderTitles,
  prepareOrders,
  prepareSearch,
  rankNames,
  picksLabelFor,
  scoutPick,
  scoutQueue,
  sectionCounts,
  showsFeatured,
  type CatalogSection,
  type KeptTitles,
  type SortOrder,
} from './catalog_rules';
import { FeaturedTitle } from './FeaturedTitle';
import { catalogMatches } from './catalog_matches';

// A long catalogue in a sort order not made yet, unfiltered, draws its first screen from its
// first titles in that order (more than the largest window shows); the whole list is made once
// that frame is drawn.
const FIRST_SCREEN_FROM = 2_000;
const FIRST_SCREEN_CARDS = 48;

export interface BrowseCatalogProps {
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
  onOpenGreenlight?: () => void;
  onOpenAdmin?: () => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function BrowseCatalog({ apps, currentUser, onSelectApp, onToggleFollow, onOpenGreenlight, onOpenAdmin, onOpenAiAssistant }: BrowseCatalogProps) {
  const [searchText, setSearchText] = useState('');
  const [genre, setGenre] = useState('all');
  const [section, setSection] = useState<CatalogSection>('all');
  const [sortOrder, setSortOrder] = useState<SortOrder>('next_fest');
  const [scoutCursor, setScoutCursor] = useState(0);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [aiMode, setAiMode] = useState(false);
  const [aiMatches, setAiMatches] = useState<SemanticMatch[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [picks, setPicks] = useState<string[] | null>(null);
  const [picksLabel, setPicksLabel] = useState<string | null>(null);

  // A search's matches belong to the text it was asked for: typed on meanwhile, they are dropped.
  const searchScope = useReplyScope(searchText.trim());
  const searchRunning = useRef(false);

  // Each title's match, once per catalogue; everything below reads it from here.
  const { weights, matches, matchOf } = useMemo(() => catalogMatches(apps), [apps]);
  const tags = useMemo(() => catalogTags(apps), [apps]);
  // Names are ranked and the titles' texts read for the search while the page has nothing to do,
  // so that a change of the sort order or the first keystroke finds them ready; then the lists in
  // each sort order are made, one per idle turn.
  useEffect(() => {
    const idle = window as Window & { requestIdleCallback?: (callback: () => void) => number; cancelIdleCallback?: (handle: number) => void };
    if (!idle.requestIdleCallback) return;
    let handle = idle.requestIdleCallback(() => {
      rankNames(apps);
      prepareSearch(apps);
      handle = idle.requestIdleCallback!(() => prepareOrders(apps, matchOf, (next) => (handle = idle.requestIdleCallback!(next))));
    });
    return () => idle.cancelIdleCallback?.(handle);
  }, [apps, matchOf]);
  const counts = useMemo(() => sectionCounts(apps, (app) => matchOf(app).pop), [apps, matchOf]);
  // The scout queue sorts the whole catalogue, so it is made at the first scout only. It holds
  // every title when none needs testers: it is empty only with the catalogue.
  const queueOf = useRef<{ apps: CatalogApp[]; queue: CatalogApp[] } | null>(null);
  const featured = useMemo(() => featuredTitle(apps, weights, matchOf), [apps, weights, matchOf]);
  const aiMatchMap = useMemo(() => matchesById(aiMatches), [aiMatches]);
  // The box shows each keystroke at once; the list follows with the text React has got to, and
  // a render for an older text gives way to a newer one.
  const listedText = useDeferredValue(searchText);
  // Sorted once per change of the order; the filters then only pick from that order.
  const unfiltered = !aiMode && !(picks && picks.length > 0) && sortOrder !== 'ai_match' && listedText === '' && genre === 'all' && section === 'all';
  const early = unfiltered && apps.length >= FIRST_SCREEN_FROM && !orderKept(apps, sortOrder, matchOf);
  const [, setOrdersMade] = useState(0);
  const ordered = useMemo(
    () => (early ? firstInOrder(apps, sortOrder, matchOf, FIRST_SCREEN_CARDS) : orderTitles(apps, { sortOrder, aiMode, aiMatches, picks }, matchOf)),
    [early, apps, sortOrder, aiMode, aiMatches, picks, matchOf],
  );
  useEffect(() => {
    if (!early) return;
    let live = true;
    afterDrawing(() => {
      if (!live) return;
      orderTitles(apps, { sortOrder, aiMode: false, aiMatches: null, picks: null }, matchOf);
      setOrdersMade((count) => count + 1);
    });
    return () => {
      live = false;
    };
  }, [early, apps, sortOrder, matchOf]);
  const kept = useRef<KeptTitles | null>(null);
  const visible = useMemo(() => {
    kept.current = keepScored(ordered, { searchText: listedText, genre, section, sortOrder, aiMode, aiMatches, picks }, kept.current);
    return kept.current.kept.map((entry) => entry.app);
  }, [ordered, listedText, genre, section, sortOrder, aiMode, aiMatches, picks]);

  const leaveAiMode = () => {
    setAiMode(false);
    setAiMatches(null);
  };

  const semanticSearch = async () => {
    const query = searchText.trim();
    if (query === '' || searchRunning.current) return;
    searchRunning.current = true;
    const ticket = searchScope.begin();
    setSearching(true);
    try {
      const result = await aiService.semanticSearch({ apps, query });
      if (!ticket.current()) return;
      setAiMatches(result.matches);
      setAiMode(true);
      setSortOrder('ai_match');
    } catch (error) {
      console.warn('Semantic search failed, falling back:', error);
    } finally {
      searchRunning.current = false;
      setSearching(false);
    }
  };

  const scout = () => {
    if (queueOf.current?.apps !== apps) queueOf.current = { apps, queue: scoutQueue(apps, weights, matchOf) };
    const pick = scoutPick(queueOf.current.queue, scoutCursor);
    if (!pick) return;
    onSelectApp(pick.id);
    setScoutCursor((cursor) => cursor + 1);
  };

  const clearAiFilter = () => {
    setPicks(null);
    setPicksLabel(null);
    leaveAiMode();
    setSearchText('');
    setSortOrder('next_fest');
  };

  const applyPicks = (ids: string[], label: string) => {
    setPicks(ids);
    setPicksLabel(picksLabelFor(label));
    leaveAiMode();
  };

  const featuredMatch = featured ? matches.get(featured) : undefined;

  return (
    <div className="flex flex-col gap-5 p-6" data-testid="browse-catalog">
      <CatalogHeader
        total={apps.length}
        hasScoutQueue={apps.length > 0}
        onScout={scout}
        onAskAi={() => setDialogOpen(true)}
        searchText={searchText}
        onSearchTextChange={(text) => {
          setSearchText(text);
          if (aiMode) leaveAiMode();
        }}
        onClearSearch={() => {
          setSearchText('');
          leaveAiMode();
        }}
        onSemanticSearch={() => void semanticSearch()}
        searching={searching}
        aiMode={aiMode}
        onAddGame={onOpenAdmin}
      />

      {(aiMode || picksLabel !== null) && <AiBanner title={aiBannerTitle(picksLabel, searchText)} count={visible.length} onAdjustVibe={() => setDialogOpen(true)} onClear={clearAiFilter} />}

      {featured && featuredMatch && showsFeatured({ searchText, genre, section }) && <FeaturedTitle app={featured} match={featuredMatch} onSelectApp={onSelectApp} onToggleFollow={onToggleFollow} />}

      {onOpenGreenlight && <GreenlightStrip onOpen={onOpenGreenlight} />}

      <CatalogControls counts={counts} section={section} onSection={setSection} sortOrder={sortOrder} onSortOrder={setSortOrder} tags={tags} genre={genre} onGenre={setGenre} />

      {visible.length > 0 ? (
        <CatalogGrid titles={visible} matches={matches} weights={weights} aiMatches={aiMatchMap} onSelectApp={onSelectApp} onToggleFollow={onToggleFollow} />
      ) : (
        <CatalogEmptyState
          text={emptyStateText(searchText, section)}
          onClearSearch={searchText !== '' ? () => setSearchText('') : undefined}
          onResetGenre={genre !== 'all' ? () => setGenre('all') : undefined}
          onShowAll={section === 'followed' ? () => setSection('all') : undefined}
        />
      )}

      {dialogOpen && (
        <CatalogRecommendModal
          isOpen
          onClose={() => setDialogOpen(false)}
          apps={apps}
          currentUser={currentUser}
          onSelectApp={onSelectApp}
          onToggleFollow={onToggleFollow}
          onOpenAiAssistant={onOpenAiAssistant}
          onApplyCatalogFilter={applyPicks}
        />
      )}
    </div>
  );
}
