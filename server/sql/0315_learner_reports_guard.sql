-- The learner and the term of a report detail (and of a term attendance summary, which shares the
-- guard) belong to the row's school, through the shared guard of 0207.
create or replace function velmora_private.learner_reports_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.students', new.student_id);
  perform velmora_private.require_same_school(new.school_id, 'public.terms', new.term_id);
  return new;
end $$;
