// The guided tour's open state, track and step, and the screen each step takes the page to.
import { useCallback, useState, type Dispatch, type SetStateAction } from 'react';
import type { TourStep, TourTrack } from '../community/tour_steps';
import type { CatalogApp } from '../frame/catalog/types';
import * as navigation from '../frame/shell/navigation';
import { storePersona } from '../frame/shell/persona';
import { pageStorage } from '../frame/storage/page_storage';

const CLOSED = { open: false, track: null, index: 0 };

export function useTour(apps: CatalogApp[], setNav: Dispatch<SetStateAction<navigation.NavState>>) {
  const [tour, setTour] = useState<{ open: boolean; track: TourTrack | null; index: number }>(CLOSED);

  // A tour step takes the page to its screen; its persona is kept like a chosen one.
  const applyTourNavState = useCallback(
    (step: TourStep | undefined) => {
      if (!step) return;
      const persona = navigation.tourPersona(step.navState);
      if (persona) storePersona(pageStorage, persona);
      setNav((current) => navigation.applyTourNavState(current, step.navState, apps));
    },
    [apps, setNav],
  );

  const onStartTrack = useCallback(
    (track: TourTrack) => {
      setTour({ open: true, track, index: 0 });
      // The steps load with the tour's card, not with the first screen.
      void import('../community/tour_steps').then(({ tourStepsFor }) => applyTourNavState(tourStepsFor(track)[0]));
    },
    [applyTourNavState],
  );
  const onChangeTourStep = useCallback(
    (index: number, step: TourStep) => {
      setTour((current) => ({ ...current, index }));
      applyTourNavState(step);
    },
    [applyTourNavState],
  );
  const onCloseTour = useCallback(() => setTour(CLOSED), []);
  const openTours = useCallback(() => setTour({ ...CLOSED, open: true }), []);

  return { ...tour, onStartTrack, onChangeTourStep, onCloseTour, openTours };
}
