-- The register is what "Voted" and the printed "Ballots cast" count, so it keeps a row for every
-- ballot stored. Deleting a learner's record once kept no row of the learner, while the ballot
-- still counted for its candidates. Now the row stays, without its learner, with the name, class
-- and code it had: always after the learner voted, and in a closed election always, so that
-- its printed figures never change. A learner who had not voted leaves the register of a draft
-- or open election as before, and the unused code with the row.
alter table velmora_private.election_voters
  drop constraint election_voters_pkey,
  add constraint election_voters_election_student_key unique (election_id, student_id),
  alter column student_id drop not null,
  drop constraint election_voters_student_id_fkey,
  add constraint election_voters_student_id_fkey foreign key (student_id)
    references public.students (id) on delete set null;
create index election_voters_student_idx on velmora_private.election_voters (student_id);

create function velmora_private.election_voters_learner_deleted() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  delete from velmora_private.election_voters v
  using velmora_private.elections e
  where v.election_id = new.election_id and v.student_id is null and v.voted_at is null
    and e.id = v.election_id and e.status <> 'closed';
  return null;
end $$;
create trigger election_voters_learner_deleted after update of student_id on velmora_private.election_voters
  for each row when (old.student_id is not null and new.student_id is null and new.voted_at is null)
  execute function velmora_private.election_voters_learner_deleted();

-- Learners who can stand: the register's rows that still have their learner.
create or replace function public.velmora_election_candidate_learners(p_election_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_election velmora_private.elections := velmora_private.election_of(v_school, p_election_id, false);
begin
  return coalesce((
    select jsonb_agg(jsonb_build_object('id', v.student_id::text, 'full_name', s.full_name,
                                        'class_name', v.class_name, 'student_code', v.student_code)
                     order by s.full_name, v.student_id)
    from velmora_private.election_voters v
    join public.students s on s.id = v.student_id
    where v.election_id = v_election.id), '[]');
end $$;
