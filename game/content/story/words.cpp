// Every line of dialogue and narration the game shows, in English, keyed by scene and step.
#include "game/content/story/words.h"

#include <cstring>

#include "library/redivuv.h"

namespace {

// Pairs a lookup key with the words to show under it. The table below is an array of these rows
// read in order by StoryWords, and a row whose key is null marks where that scan stops.
struct WordsRow {
    // A NUL-terminated key compared byte for byte with strcmp, so case and zero padding must match
    // exactly. Dialogue keys follow "s<stage>.p<character + 1>.<step>" with the step written as
    // three digits: stage 3, character 1, step 12 gives "s3.p2.012". Ending keys follow
    // "ending.e<n>.<page>". If two rows shared a key, only the first would ever be returned. A
    // DialogueRow.text that matches no key here is not an error; it gets the empty string.
    const char* key;
    // For dialogue, DrawWords splits this at each line feed. Row 0 is the name line, drawn at the
    // name position, and rows 1 to 3 are drawn at the three line positions. Anything after a
    // fourth row is ignored, and each row is cut to 127 bytes. An empty row is skipped, not drawn.
    // So "\nThe sky realm..." draws no name and starts its words on the first line. The count and
    // cut are in bytes, so a long line can be cut in the middle of a multi-byte character.
    const char* text; // UTF-8
};

// Holds the words for both characters' scenes and the ending pages in one flat list. Lookup
// ignores grouping and order, so a row can be added anywhere before the closing {nullptr,
// nullptr}. That closing row must stay last, because it is the only thing that ends StoryWords'
// scan. Gaps in the step numbers, such as no "s1.p1.002", are fine. A scene step without a key
// here simply shows no words while its other effects (speaker, portraits, events) still run.
const WordsRow kWords[] = {
    // --- Story dialogue, by character, stage and step ---
    // Key "s<stage>.p<character + 1>.<step>"; the text is the speaker's name line (empty for
    // narration), then up to three lines, separated by line feeds.
    {"s1.p1.001", "\n"
                  "The sky realm of Sorvantel hangs on the\n"
                  "threads of the Loom. Tonight the threads\n"
                  "are snapping, one island after another."},
    {"s1.p1.003", "Mireth\n"
                  "A knight, alone, over my meadows?\n"
                  "My swarm has not eaten in days."},
    {"s1.p1.004", "Zeraz\n"
                  "Call your bugs off, Mireth.\n"
                  "The eastern isles are falling. Who cut them?"},
    {"s1.p1.005", "Mireth\n"
                  "Cut? Nobody cuts. The threads rot,\n"
                  "and my children feast on the rot."},
    {"s1.p1.006", "Zeraz\n"
                  "Then you're eating my way home.\n"
                  "Step aside."},
    {"s1.p1.007", "Mireth\n"
                  "Home? Your home is dinner, little knight."},
    {"s1.p1.008", "Mireth\n"
                  "Sing, my darlings! Sing and swarm!"},
    {"s1.p1.009", "Mireth\n"
                  "Let us see how long a knight can fly."},
    {"s1.p1.100", "Mireth\n"
                  "Enough... enough! The rot came from above,\n"
                  "from the high threads. Not from me."},
    {"s1.p1.101", "Zeraz\n"
                  "From above. The Loom itself, then."},
    {"s1.p1.102", "Zeraz\n"
                  "Keep your swarm off the villages,\n"
                  "or I'll come back for the rest of it."},
    {"s1.p1.103", "Zeraz\n"
                  "Upward, then. Always upward."},
    {"s2.p1.001", "Zeraz\n"
                  "Flowers in the middle of the sky.\n"
                  "Someone tends this garden."},
    {"s2.p1.003", "Veylis\n"
                  "Someone does, and she dislikes boots\n"
                  "on her lilies."},
    {"s2.p1.004", "Zeraz\n"
                  "The threads above your garden are frayed.\n"
                  "I need to pass."},
    {"s2.p1.005", "Zeraz\n"
                  "I'll mind the lilies. Mostly."},
    {"s2.p1.006", "Veylis\n"
                  "Frayed? My roots hold this isle together\n"
                  "better than any old thread."},
    {"s2.p1.007", "Veylis\n"
                  "You smell of smoke and falling stone."},
    {"s2.p1.008", "Veylis\n"
                  "Bloom, my beauties. Show her the way down."},
    {"s2.p1.100", "Zeraz\n"
                  "Your roots are strong. The sky is not."},
    {"s2.p1.101", "Veylis\n"
                  "...The threads above me were cut clean.\n"
                  "I saw it. A needle of light, from the east."},
    {"s2.p1.102", "Veylis\n"
                  "Whoever holds that needle\n"
                  "is not a gardener."},
    {"s2.p1.103", "Zeraz\n"
                  "A needle. Then someone is sewing."},
    {"s2.p1.104", "Veylis\n"
                  "Go, then. And truly mind the lilies."},
    {"s2.p1.105", "Zeraz\n"
                  "No promises."},
    {"s2.p1.106", "Zeraz\n"
                  "East, toward the storm."},
    {"s3.p1.001", "Zeraz\n"
                  "This storm isn't weather.\n"
                  "It's turning in circles."},
    {"s3.p1.002", "Zeraz\n"
                  "Magic circles. Someone is casting up here."},
    {"s3.p1.004", "Corvane\n"
                  "Someone is, and someone is busy."},
    {"s3.p1.005", "Zeraz\n"
                  "Corvane, the storm sage. I've heard of you."},
    {"s3.p1.006", "Zeraz\n"
                  "Are you the one with the needle?"},
    {"s3.p1.007", "Corvane\n"
                  "A needle? I hold the winds, girl.\n"
                  "Needles are for tailors."},
    {"s3.p1.008", "Zeraz\n"
                  "Then why are your circles eating threads?"},
    {"s3.p1.009", "Corvane\n"
                  "Because they are loose! I bind what\n"
                  "drifts, before the whole sky unravels."},
    {"s3.p1.010", "Zeraz\n"
                  "You're tying knots in a falling sky."},
    {"s3.p1.011", "Corvane\n"
                  "Better knots than nothing."},
    {"s3.p1.012", "Corvane\n"
                  "Now out of my storm, or into it."},
    {"s3.p1.100", "Zeraz\n"
                  "Your knots are failing anyway."},
    {"s3.p1.101", "Corvane\n"
                  "...So they are. The pull is too strong.\n"
                  "Something is drawing every thread inward."},
    {"s3.p1.102", "Corvane\n"
                  "Toward the white citadel.\n"
                  "Past the demon crags."},
    {"s3.p1.103", "Zeraz\n"
                  "Then that's where the needle is."},
    {"s3.p1.104", "Corvane\n"
                  "The storm is yours. I am only wind\n"
                  "now, and wind goes where it is pulled."},
    {"s3.p1.105", "Corvane\n"
                  "Farewell, knight."},
    {"s3.p1.108", "Zeraz\n"
                  "He's gone. Just like that."},
    {"s3.p1.109", "Zeraz\n"
                  "Everything up here is being pulled away."},
    {"s3.p1.110", "Zeraz\n"
                  "Not me. Not yet."},
    {"s4.p1.001", "Zeraz\n"
                  "The birds fly backwards here."},
    {"s4.p1.002", "Zeraz\n"
                  "Magic again. But colder than the sage's."},
    {"s4.p1.003", "Zeraz\n"
                  "Someone's reading the threads.\n"
                  "I can feel it in my teeth."},
    {"s4.p1.004", "Zeraz\n"
                  "Show yourself!"},
    {"s4.p1.005", "Daziv\n"
                  "Loud. You'd make a poor scholar."},
    {"s4.p1.006", "Zeraz\n"
                  "And you'd make a poor target. Come out."},
    {"s4.p1.008", "Daziv\n"
                  "Daziv, late of the court of the Loom.\n"
                  "And you are the one snapping my threads."},
    {"s4.p1.009", "Daziv\n"
                  "Every isle you pass, another thread\n"
                  "shakes loose. I've been tracking you."},
    {"s4.p1.010", "Zeraz\n"
                  "Me? I'm following the cut threads,\n"
                  "not making them!"},
    {"s4.p1.011", "Zeraz\n"
                  "I came from the meadows, the garden,\n"
                  "the storm. They all fell before I got there."},
    {"s4.p1.012", "Zeraz\n"
                  "Someone with a needle of light did it."},
    {"s4.p1.013", "Zeraz\n"
                  "Does that look like a needle to you?"},
    {"s4.p1.014", "Daziv\n"
                  "It looks like a sword. Swords cut."},
    {"s4.p1.015", "Zeraz\n"
                  "Not threads!"},
    {"s4.p1.016", "Daziv\n"
                  "My readings say otherwise, and\n"
                  "they have never lied to me."},
    {"s4.p1.017", "Zeraz\n"
                  "Your readings are looking at the wrong\n"
                  "end of the thread."},
    {"s4.p1.018", "Zeraz\n"
                  "Fine. If talking won't do it..."},
    {"s4.p1.019", "Daziv\n"
                  "Then we test the theory. Properly."},
    {"s4.p1.020", "Zeraz\n"
                  "I'll make it quick. I don't have time\n"
                  "to be your experiment."},
    {"s4.p1.021", "Daziv\n"
                  "Everyone is my experiment."},
    {"s4.p1.100", "Daziv\n"
                  "...The threads didn't move. Not once,\n"
                  "in all that fighting."},
    {"s4.p1.101", "Zeraz\n"
                  "Told you."},
    {"s4.p1.102", "Daziv\n"
                  "Then my readings point past you.\n"
                  "Toward the citadel, where it all gathers."},
    {"s4.p1.103", "Daziv\n"
                  "I was wrong. I do not enjoy saying it."},
    {"s4.p1.104", "Zeraz\n"
                  "You'll live. Come with me?"},
    {"s4.p1.105", "Zeraz\n"
                  "...No? Suit yourself."},
    {"s4.p1.106", "Daziv\n"
                  "I'll take the lower road. One of us\n"
                  "should come back with the truth."},
    {"s4.p1.107", "Zeraz\n"
                  "Then I'll take the high one."},
    {"s4.p1.108", "Zeraz\n"
                  "Onward, to the crags."},
    {"s5.p1.001", "Zeraz\n"
                  "Red rock, black sky.\n"
                  "The demon crags."},
    {"s5.p1.002", "Zeraz\n"
                  "Even the demons are fleeing something."},
    {"s5.p1.003", "Zeraz\n"
                  "Or someone is herding them at me."},
    {"s5.p1.005", "Gharrow\n"
                  "Herding! Gharrow herds no one.\n"
                  "Gharrow commands!"},
    {"s5.p1.006", "Gharrow\n"
                  "And Gharrow commands you to turn\n"
                  "around, little knight."},
    {"s5.p1.007", "Gharrow\n"
                  "The citadel is ours to guard."},
    {"s5.p1.008", "Zeraz\n"
                  "Yours? Since when do demons guard\n"
                  "the Loom?"},
    {"s5.p1.009", "Gharrow\n"
                  "Since the white lady paid us in\n"
                  "threads. Fine threads. Strong threads."},
    {"s5.p1.010", "Gharrow\n"
                  "Cut from your precious isles."},
    {"s5.p1.011", "Zeraz\n"
                  "So you're being paid in my home."},
    {"s5.p1.012", "Gharrow\n"
                  "A fair price. The isles were sinking\n"
                  "anyway, she said."},
    {"s5.p1.013", "Gharrow\n"
                  "She said many things. Gharrow\n"
                  "did not listen. Gharrow counted."},
    {"s5.p1.014", "Gharrow\n"
                  "Enough talk!"},
    {"s5.p1.015", "Zeraz\n"
                  "Agreed."},
    {"s5.p1.016", "Zeraz\n"
                  "Who is the white lady?"},
    {"s5.p1.017", "Zeraz\n"
                  "You'll tell me when you're on the ground."},
    {"s5.p1.018", "Gharrow\n"
                  "Gharrow does not touch the ground!"},
    {"s5.p1.019", "Gharrow\n"
                  "Burn, knight!"},
    {"s5.p1.100", "\n"
                  "The demon lord's wings fold."},
    {"s5.p1.101", "Gharrow\n"
                  "...The white lady. The Dollmaker."},
    {"s5.p1.102", "Gharrow\n"
                  "She sews dolls from the threads of\n"
                  "the sky. She says the dolls will not fall."},
    {"s5.p1.103", "Gharrow\n"
                  "Go and see. Gharrow is done."},
    {"s5.p1.104", "Zeraz\n"
                  "Dolls. From our threads."},
    {"s5.p1.105", "Zeraz\n"
                  "She's unmaking the sky to make toys."},
    {"s5.p1.106", "Zeraz\n"
                  "Not for long."},
    {"s6.p1.001", "Zeraz\n"
                  "The white citadel. Every loose thread\n"
                  "in the sky is streaming into it."},
    {"s6.p1.002", "Zeraz\n"
                  "Like water down a drain."},
    {"s6.p1.003", "\n"
                  "A bell rings somewhere above.\n"
                  "Something vast opens its eyes."},
    {"s6.p1.005", "Nadir\n"
                  "HALT. THIS IS THE GATE OF THE LOOM."},
    {"s6.p1.006", "Zeraz\n"
                  "Then open it. I have business inside."},
    {"s6.p1.007", "Nadir\n"
                  "NONE PASS WHILE THE WEAVING RUNS."},
    {"s6.p1.008", "Zeraz\n"
                  "The weaving is eating the sky!"},
    {"s6.p1.009", "Nadir\n"
                  "THE SKY IS THREAD. THREAD IS FOR\n"
                  "WEAVING. SO THE MISTRESS TEACHES."},
    {"s6.p1.010", "Nadir\n"
                  "YOU ARE ALSO THREAD, KNIGHT."},
    {"s6.p1.011", "Zeraz\n"
                  "I'm really starting to hate that word."},
    {"s6.p1.012", "Nadir\n"
                  "THEN YOU WILL HATE WHAT COMES NEXT."},
    {"s6.p1.013", "Zeraz\n"
                  "Try me."},
    {"s6.p1.014", "Nadir\n"
                  "WINGS OF THE GATE. AWAKEN."},
    {"s6.p1.015", "Nadir\n"
                  "AWAKEN!"},
    {"s6.p1.017", "Nadir\n"
                  "THREE GUARD THE GATE. THREE\n"
                  "WILL UNPICK YOU."},
    {"s6.p1.100", "Nadir\n"
                  "THE GATE... IS... OPEN..."},
    {"s6.p1.101", "Zeraz\n"
                  "Finally. That took longer than it\n"
                  "needed to."},
    {"s6.p1.102", "Zeraz\n"
                  "Let me catch my breath."},
    {"s6.p1.103", "Zeraz\n"
                  "The stairs go up into the light."},
    {"s6.p1.104", "Zeraz\n"
                  "I've come this far on my own."},
    {"s6.p1.105", "Zeraz\n"
                  "Whoever the Dollmaker is, she's at\n"
                  "the top."},
    {"s6.p1.106", "\n"
                  "The citadel hums. Threads rush past,\n"
                  "thin as hair and bright as lightning."},
    {"s6.p1.107", "Zeraz\n"
                  "Meadow, garden, storm, crag."},
    {"s6.p1.108", "\n"
                  "Every isle she passed is in that light."},
    {"s6.p1.109", "Zeraz\n"
                  "I'll bring them back."},
    {"s6.p1.110", "Zeraz\n"
                  "Every last thread."},
    {"s6.p1.111", "Zeraz\n"
                  "Hey, Dollmaker!"},
    {"s6.p1.112", "Zeraz\n"
                  "You've got a visitor!"},
    {"s6.p1.113", "Zeraz\n"
                  "Here I come."},
    {"s6.p1.200", "Zeraz\n"
                  "...No. I'm too worn out to climb."},
    {"s6.p1.203", "Zeraz\n"
                  "The gate is closing again.\n"
                  "The whole citadel is shaking."},
    {"s6.p1.204", "Zeraz\n"
                  "I'll get the people off the isles\n"
                  "before they fall. That much I can do."},
    {"s6.p1.205", "Zeraz\n"
                  "Some other day, Dollmaker."},
    {"s7.p1.001", "Zeraz\n"
                  "The top of the citadel. It's quiet."},
    {"s7.p1.002", "Zeraz\n"
                  "Too quiet. And full of dolls."},
    {"s7.p1.003", "Zeraz\n"
                  "Hundreds of them. They're watching me."},
    {"s7.p1.004", "\n"
                  "Footsteps, soft as thread on silk."},
    {"s7.p1.006", "Aurelle\n"
                  "Welcome, welcome. Mind the little ones;\n"
                  "they bruise so easily."},
    {"s7.p1.007", "Zeraz\n"
                  "You're the Dollmaker."},
    {"s7.p1.008", "Aurelle\n"
                  "Aurelle, if you please. Weaver of the\n"
                  "Loom, and its only honest tailor."},
    {"s7.p1.009", "Aurelle\n"
                  "The old sky was rotting, dear.\n"
                  "I am simply making a better one."},
    {"s7.p1.010", "Aurelle\n"
                  "Dolls do not fall. Dolls do not age."},
    {"s7.p1.011", "Zeraz\n"
                  "Dolls don't live, either."},
    {"s7.p1.012", "Aurelle\n"
                  "Living is the part that hurts."},
    {"s7.p1.013", "Aurelle\n"
                  "I've spared them that. Aren't you\n"
                  "tired, knight? Wouldn't you rest?"},
    {"s7.p1.014", "Zeraz\n"
                  "I'm tired of you cutting up my home."},
    {"s7.p1.015", "Aurelle\n"
                  "Your home was already in pieces.\n"
                  "I'm only sewing the pieces together."},
    {"s7.p1.016", "Aurelle\n"
                  "Look. Your meadow, in a doll's eye.\n"
                  "Your garden, in a doll's hair."},
    {"s7.p1.017", "Zeraz\n"
                  "Give them back."},
    {"s7.p1.018", "Zeraz\n"
                  "All of them. Now."},
    {"s7.p1.019", "Aurelle\n"
                  "Oh, I can't. They're finished."},
    {"s7.p1.020", "Zeraz\n"
                  "Then I'll unpick them myself."},
    {"s7.p1.021", "Zeraz\n"
                  "Thread by thread, if I have to."},
    {"s7.p1.022", "Aurelle\n"
                  "Such a temper."},
    {"s7.p1.023", "Aurelle\n"
                  "Very well. I have one doll left to\n"
                  "make, and I was waiting for the thread."},
    {"s7.p1.024", "Aurelle\n"
                  "A strong, stubborn one."},
    {"s7.p1.025", "Zeraz\n"
                  "You mean me."},
    {"s7.p1.026", "Zeraz\n"
                  "Come and try."},
    {"s7.p1.027", "Aurelle\n"
                  "Little ones! Hold her still."},
    {"s7.p1.028", "Aurelle\n"
                  "Needles out, everyone."},
    {"s7.p1.029", "Aurelle\n"
                  "Pin her wings first."},
    {"s7.p1.030", "Aurelle\n"
                  "This won't hurt for long."},
    {"s7.p1.031", "Zeraz\n"
                  "Sorvantel isn't your sewing kit!"},
    {"s7.p1.032", "Aurelle\n"
                  "Everything is a sewing kit, dear."},
    {"s7.p1.033", "Aurelle\n"
                  "Now hold still."},
    {"s7.p1.034", "Aurelle\n"
                  "Let us begin the fitting."},
    {"s7.p1.100", "Aurelle\n"
                  "My needles... my lovely needles..."},
    {"s7.p1.101", "Aurelle\n"
                  "You tore my finest work."},
    {"s7.p1.102", "Zeraz\n"
                  "It wasn't yours to make."},
    {"s7.p1.103", "Aurelle\n"
                  "Then nothing will be anyone's."},
    {"s7.p1.105", "Zeraz\n"
                  "What is that? The whole citadel's moving!"},
    {"s7.p1.106", "Aurelle\n"
                  "If the Loom will not be mine,"},
    {"s7.p1.107", "Aurelle\n"
                  "I will wear it."},
    {"s7.p1.111", "Zeraz\n"
                  "She sewed herself into the Loom..."},
    {"s7.p1.112", "Zeraz\n"
                  "Fine. One more cut, then."},
    {"s7.p1.113", "Aurelle\n"
                  "COME, LITTLE THREAD."},
    {"s7.p1.114", "Aurelle\n"
                  "LET ME SHOW YOU HOW THE SKY ENDS."},
    {"s1.p2.001", "\n"
                  "Far below the court of the Loom, an exile\n"
                  "keeps a notebook of the sky's threads."},
    {"s1.p2.002", "\n"
                  "Tonight every page of it is wrong."},
    {"s1.p2.004", "Mireth\n"
                  "A mage! Mages taste of ink.\n"
                  "My children adore ink."},
    {"s1.p2.005", "Daziv\n"
                  "Daziv, formerly of the court. Your swarm\n"
                  "is sitting on a thread I need to read."},
    {"s1.p2.006", "Mireth\n"
                  "Read? The threads are rotting, mage.\n"
                  "Rot is for eating, not reading."},
    {"s1.p2.007", "Daziv\n"
                  "Rot doesn't move in straight lines."},
    {"s1.p2.008", "Daziv\n"
                  "Something is pulling it. Move."},
    {"s1.p2.009", "Mireth\n"
                  "Pull, push, who cares!"},
    {"s1.p2.010", "Mireth\n"
                  "Sing, my darlings! Supper has arrived!"},
    {"s1.p2.100", "Mireth\n"
                  "Enough! Read your silly threads!"},
    {"s1.p2.101", "Daziv\n"
                  "Thank you. I will."},
    {"s1.p2.102", "Mireth\n"
                  "It all goes upward, anyway.\n"
                  "Everything does, lately."},
    {"s1.p2.103", "Daziv\n"
                  "Upward. Toward the court."},
    {"s1.p2.104", "Daziv\n"
                  "The pull starts where I was banished."},
    {"s1.p2.105", "Daziv\n"
                  "How inconvenient."},
    {"s2.p2.001", "Daziv\n"
                  "A garden growing on a sinking isle.\n"
                  "Stubborn roots."},
    {"s2.p2.003", "Veylis\n"
                  "Stubborn and mine. You're standing on\n"
                  "my tulips, mage."},
    {"s2.p2.004", "Daziv\n"
                  "I apologise to the tulips. Not to you."},
    {"s2.p2.005", "Veylis\n"
                  "Rude. And you smell of old paper."},
    {"s2.p2.006", "Veylis\n"
                  "I don't let paper near my flowers."},
    {"s2.p2.007", "Veylis\n"
                  "Bloom! Teach him some manners!"},
    {"s2.p2.100", "Veylis\n"
                  "Fine, fine! Walk where you like!"},
    {"s2.p2.101", "Daziv\n"
                  "The threads above your garden were\n"
                  "cut. Cleanly. Did you see who?"},
    {"s2.p2.102", "Daziv\n"
                  "Think. It matters."},
    {"s2.p2.103", "Veylis\n"
                  "A needle of light. From the east."},
    {"s2.p2.104", "Veylis\n"
                  "It sang as it cut. Horrid little song."},
    {"s2.p2.105", "Daziv\n"
                  "A needle. Someone is sewing with the sky."},
    {"s2.p2.108", "Daziv\n"
                  "East, then, into the storm."},
    {"s2.p2.109", "Daziv\n"
                  "I hope the sage is in a talking mood."},
    {"s2.p2.110", "Daziv\n"
                  "He rarely is."},
    {"s3.p2.001", "Daziv\n"
                  "Magic circles, spinning in the clouds."},
    {"s3.p2.002", "Daziv\n"
                  "Binding circles. Corvane's work."},
    {"s3.p2.004", "Corvane\n"
                  "Daziv. The court's little bookworm."},
    {"s3.p2.005", "Daziv\n"
                  "Corvane. The court's loud weather."},
    {"s3.p2.006", "Corvane\n"
                  "What brings an exile into my storm?"},
    {"s3.p2.007", "Daziv\n"
                  "Your circles are tying the loose threads.\n"
                  "Badly."},
    {"s3.p2.008", "Daziv\n"
                  "You're making the knots tighter around\n"
                  "whatever is pulling them."},
    {"s3.p2.009", "Corvane\n"
                  "Nonsense. I'm holding the sky together."},
    {"s3.p2.010", "Corvane\n"
                  "Someone has to, since the court won't."},
    {"s3.p2.011", "Corvane\n"
                  "Out, before you blow away."},
    {"s3.p2.012", "Daziv\n"
                  "Let me show you your mistake. Slowly."},
    {"s3.p2.013", "Corvane\n"
                  "Winds! Take him!"},
    {"s3.p2.100", "Daziv\n"
                  "Look at your circles now."},
    {"s3.p2.101", "Corvane\n"
                  "...They're being dragged inward."},
    {"s3.p2.102", "Corvane\n"
                  "To the white citadel. Past the crags."},
    {"s3.p2.103", "Daziv\n"
                  "The court's old citadel."},
    {"s3.p2.104", "Corvane\n"
                  "Someone lives there again, Daziv.\n"
                  "Someone with a very long needle."},
    {"s3.p2.105", "Corvane\n"
                  "I can't hold on. The pull has me."},
    {"s3.p2.106", "Daziv\n"
                  "Corvane? Let go of the circles!"},
    {"s3.p2.107", "Corvane\n"
                  "Too late. Remember me as weather."},
    {"s3.p2.108", "Daziv\n"
                  "...Gone into the pull."},
    {"s3.p2.109", "Corvane\n"
                  "(The wind whispers: east...)"},
    {"s3.p2.112", "Daziv\n"
                  "I'll write you down, sage.\n"
                  "Properly, when this is over."},
    {"s3.p2.113", "Daziv\n"
                  "Onward."},
    {"s4.p2.001", "Daziv\n"
                  "The birds here fly backwards.\n"
                  "My readings are spinning."},
    {"s4.p2.002", "Daziv\n"
                  "A trail of snapped threads behind\n"
                  "someone moving fast."},
    {"s4.p2.003", "Daziv\n"
                  "Meadow, garden, storm. All cut, all\n"
                  "along one path."},
    {"s4.p2.004", "Daziv\n"
                  "And the path ends... right here."},
    {"s4.p2.005", "Daziv\n"
                  "Whoever you are, come out."},
    {"s4.p2.007", "Zeraz\n"
                  "Who's there? Another of the sewer's\n"
                  "servants?"},
    {"s4.p2.008", "Daziv\n"
                  "Daziv, formerly of the court. And you\n"
                  "carry a blade, on a trail of cut threads."},
    {"s4.p2.009", "Zeraz\n"
                  "Zeraz. Knight of the eastern isles,\n"
                  "which are falling, thank you."},
    {"s4.p2.010", "Zeraz\n"
                  "I'm following the cuts. Not making them."},
    {"s4.p2.011", "Daziv\n"
                  "That is what the one making them\n"
                  "would say."},
    {"s4.p2.012", "Zeraz\n"
                  "And hiding in the clouds is what\n"
                  "the sewer's servant would do."},
    {"s4.p2.013", "Zeraz\n"
                  "Who were you reading the threads for?"},
    {"s4.p2.014", "Daziv\n"
                  "For myself. The court threw me out\n"
                  "for reading them too well."},
    {"s4.p2.015", "Zeraz\n"
                  "So you're a thrown-out mage with a\n"
                  "grudge, standing where the threads snap."},
    {"s4.p2.016", "Zeraz\n"
                  "That looks worse than a sword, to me."},
    {"s4.p2.017", "Daziv\n"
                  "Hm. From your side, I suppose it does."},
    {"s4.p2.018", "Daziv\n"
                  "We'll settle it the old way, then."},
    {"s4.p2.019", "Zeraz\n"
                  "Gladly."},
    {"s4.p2.020", "Daziv\n"
                  "Whoever's threads hold, tells the truth."},
    {"s4.p2.021", "Zeraz\n"
                  "Whoever's still flying tells it."},
    {"s4.p2.022", "Zeraz\n"
                  "Ready?"},
    {"s4.p2.023", "Zeraz\n"
                  "Here I come!"},
    {"s4.p2.100", "Zeraz\n"
                  "...Your threads didn't even flicker.\n"
                  "Neither did mine."},
    {"s4.p2.101", "Daziv\n"
                  "Then neither of us is the needle."},
    {"s4.p2.102", "Daziv\n"
                  "The cuts lead on, to the citadel."},
    {"s4.p2.103", "Zeraz\n"
                  "I'll take the high road. Fast."},
    {"s4.p2.104", "Zeraz\n"
                  "Try to keep up, bookworm."},
    {"s4.p2.105", "Daziv\n"
                  "I'll take the low road. Carefully."},
    {"s4.p2.106", "Zeraz\n"
                  "See you at the top. Maybe."},
    {"s5.p2.001", "Daziv\n"
                  "The demon crags. Demons don't\n"
                  "usually guard doorways."},
    {"s5.p2.002", "Daziv\n"
                  "These ones are standing in rows."},
    {"s5.p2.004", "Gharrow\n"
                  "Rows! Ranks! Gharrow's army!"},
    {"s5.p2.005", "Gharrow\n"
                  "You are in Gharrow's way, small mage."},
    {"s5.p2.006", "Daziv\n"
                  "You're in mine. Who pays your army?"},
    {"s5.p2.007", "Gharrow\n"
                  "The white lady. In thread."},
    {"s5.p2.008", "Gharrow\n"
                  "Shining thread, cut from the isles."},
    {"s5.p2.009", "Gharrow\n"
                  "Gharrow will wear a crown of it."},
    {"s5.p2.010", "Gharrow\n"
                  "And you will wear a hole!"},
    {"s5.p2.011", "Daziv\n"
                  "I'd rather not, thank you."},
    {"s5.p2.012", "Gharrow\n"
                  "Nobody asked!"},
    {"s5.p2.013", "Gharrow\n"
                  "Fire! Fire! Fire!"},
    {"s5.p2.014", "Gharrow\n"
                  "Burn, mage!"},
    {"s5.p2.100", "\n"
                  "The demon lord crashes into the rocks."},
    {"s5.p2.101", "Gharrow\n"
                  "The white lady... the Dollmaker..."},
    {"s5.p2.102", "Gharrow\n"
                  "She makes dolls from the sky.\n"
                  "Dolls that never fall."},
    {"s5.p2.103", "Gharrow\n"
                  "Gharrow only wanted the crown."},
    {"s5.p2.104", "Gharrow\n"
                  "Go away now. Gharrow is resting."},
    {"s5.p2.105", "Daziv\n"
                  "Dolls woven from the isles' threads."},
    {"s5.p2.106", "Daziv\n"
                  "That explains the readings. Horribly."},
    {"s6.p2.001", "Daziv\n"
                  "The white citadel. I haven't seen it\n"
                  "since the day they threw me out."},
    {"s6.p2.002", "Daziv\n"
                  "It's drinking the sky."},
    {"s6.p2.004", "Nadir\n"
                  "HALT. THIS IS THE GATE OF THE LOOM."},
    {"s6.p2.005", "Daziv\n"
                  "Nadir. The gatekeeper. Still on duty?"},
    {"s6.p2.006", "Nadir\n"
                  "THE EXILE. YOU WERE FORBIDDEN\n"
                  "TO RETURN."},
    {"s6.p2.007", "Nadir\n"
                  "THE MISTRESS HAS NEED OF NO\n"
                  "SCHOLARS. ONLY THREAD."},
    {"s6.p2.008", "Daziv\n"
                  "The mistress? The court had no mistress."},
    {"s6.p2.009", "Daziv\n"
                  "Who sits on the Loom now, Nadir?"},
    {"s6.p2.010", "Daziv\n"
                  "Who gave you your orders?"},
    {"s6.p2.011", "Nadir\n"
                  "THE WEAVER. THE DOLLMAKER."},
    {"s6.p2.012", "Daziv\n"
                  "And you let her in."},
    {"s6.p2.013", "Daziv\n"
                  "You were built to keep the sky whole."},
    {"s6.p2.014", "Daziv\n"
                  "Look what she's doing to it!"},
    {"s6.p2.015", "Nadir\n"
                  "I SEE ONLY THREAD."},
    {"s6.p2.016", "Nadir\n"
                  "THE SKY IS THREAD."},
    {"s6.p2.017", "Nadir\n"
                  "YOU ARE THREAD, EXILE."},
    {"s6.p2.018", "Daziv\n"
                  "Then I'll be a difficult one."},
    {"s6.p2.019", "Nadir\n"
                  "WINGS OF THE GATE."},
    {"s6.p2.020", "Nadir\n"
                  "AWAKEN!"},
    {"s6.p2.021", "Nadir\n"
                  "THREE GUARD THE GATE."},
    {"s6.p2.022", "Nadir\n"
                  "THREE WILL UNPICK YOU."},
    {"s6.p2.100", "Nadir\n"
                  "THE GATE... YIELDS..."},
    {"s6.p2.101", "Daziv\n"
                  "At last."},
    {"s6.p2.102", "\n"
                  "The great doors grind apart.\n"
                  "Light pours out of the citadel."},
    {"s6.p2.103", "Daziv\n"
                  "The Loom's own light. Stolen thread."},
    {"s6.p2.104", "\n"
                  "Stairs climb into the glare."},
    {"s6.p2.105", "Daziv\n"
                  "Every reading I ever took ends here."},
    {"s6.p2.106", "Daziv\n"
                  "The court, the exile, the falling isles."},
    {"s6.p2.107", "Daziv\n"
                  "All of it, stitched together."},
    {"s6.p2.108", "Daziv\n"
                  "Well."},
    {"s6.p2.109", "Daziv\n"
                  "Time to read the last page."},
    {"s6.p2.110", "Daziv\n"
                  "Dollmaker."},
    {"s6.p2.111", "Daziv\n"
                  "I'm coming up."},
    {"s6.p2.112", "Daziv\n"
                  "Please don't be rude about my paper."},
    {"s6.p2.113", "Daziv\n"
                  "Upward."},
    {"s6.p2.200", "Daziv\n"
                  "...My strength is gone. I can't climb."},
    {"s6.p2.201", "Daziv\n"
                  "The citadel shakes. The gate is sealing."},
    {"s6.p2.202", "Daziv\n"
                  "I'll take what I've read back down,\n"
                  "and warn the isles to evacuate."},
    {"s6.p2.203", "Daziv\n"
                  "Another day, Dollmaker."},
    {"s7.p2.001", "Daziv\n"
                  "The throne room of the court.\n"
                  "Full of dolls."},
    {"s7.p2.002", "Daziv\n"
                  "Each one wearing a piece of an isle."},
    {"s7.p2.004", "Aurelle\n"
                  "A guest! And a reader, by the smell."},
    {"s7.p2.005", "Daziv\n"
                  "Daziv. Late of this court."},
    {"s7.p2.006", "Aurelle\n"
                  "Aurelle. Tailor of this court."},
    {"s7.p2.007", "Aurelle\n"
                  "I took the chair when everyone else\n"
                  "ran from the rot."},
    {"s7.p2.008", "Daziv\n"
                  "And you cut the sky up to fix it."},
    {"s7.p2.009", "Daziv\n"
                  "The rot was in three threads. You've\n"
                  "taken three thousand."},
    {"s7.p2.010", "Aurelle\n"
                  "Old cloth must be re-made, dear."},
    {"s7.p2.011", "Aurelle\n"
                  "Dolls do not rot. Dolls do not fall."},
    {"s7.p2.012", "Daziv\n"
                  "Dolls don't think, either."},
    {"s7.p2.013", "Aurelle\n"
                  "Exactly! No more scholars, no more\n"
                  "arguments. No more exile."},
    {"s7.p2.014", "Daziv\n"
                  "You'd have thrown me out too."},
    {"s7.p2.015", "Aurelle\n"
                  "I'd have made you a doll."},
    {"s7.p2.016", "Aurelle\n"
                  "A little grey one with a tiny book."},
    {"s7.p2.017", "Aurelle\n"
                  "It's not too late, you know."},
    {"s7.p2.018", "Aurelle\n"
                  "I still have a needle free."},
    {"s7.p2.019", "Aurelle\n"
                  "And you are such good, tough thread."},
    {"s7.p2.020", "Aurelle\n"
                  "Hold still, dear."},
    {"s7.p2.021", "Daziv\n"
                  "I've read every knot in this sky."},
    {"s7.p2.022", "Daziv\n"
                  "I know exactly where to pull."},
    {"s7.p2.023", "Daziv\n"
                  "Starting with you."},
    {"s7.p2.024", "Aurelle\n"
                  "Little ones! Needles out!"},
    {"s7.p2.025", "Aurelle\n"
                  "Pin his pages!"},
    {"s7.p2.026", "Aurelle\n"
                  "Let us begin the fitting."},
    {"s7.p2.027", "Aurelle\n"
                  "Hold very still."},
    {"s7.p2.100", "Aurelle\n"
                  "My dolls... my poor dolls..."},
    {"s7.p2.101", "Aurelle\n"
                  "You read them all to pieces."},
    {"s7.p2.102", "Daziv\n"
                  "They were never yours."},
    {"s7.p2.103", "Aurelle\n"
                  "Then the Loom is mine instead."},
    {"s7.p2.105", "Daziv\n"
                  "She's pulling the whole Loom to her!"},
    {"s7.p2.106", "Daziv\n"
                  "Aurelle, it will tear you apart!"},
    {"s7.p2.107", "Aurelle\n"
                  "Then I'll sew myself back together."},
    {"s7.p2.111", "Daziv\n"
                  "She wove herself into it..."},
    {"s7.p2.112", "Aurelle\n"
                  "COME, LITTLE READER."},
    {"s7.p2.113", "Aurelle\n"
                  "READ THE END OF THE SKY."},

    // --- Ending narration, by character and page ---
    {"ending.e1.000", "The sixth guardian fell, and the sky over the marsh went quiet."},
    {"ending.e1.001", "Zeraz circled once above the broken tower."},
    {"ending.e1.002", "Far to the north a light still burned, where no light should be."},
    {"ending.e1.003", "\"Not today,\" Zeraz said. \"The engine will not carry me there.\""},
    {"ending.e1.004", "The fuel gauge agreed."},
    {"ending.e1.005", "So the little craft turned south,"},
    {"ending.e1.006", "over the fields the spiders had spun grey,"},
    {"ending.e1.007", "over the rivers where the birds had stopped singing,"},
    {"ending.e1.008", "toward home."},
    {"ending.e1.101", "The town came out to meet the craft at the old landing strip."},
    {"ending.e1.102", "Children ran under its wings before the blades had stopped."},
    {"ending.e1.103", "Zeraz climbed down, stiff and tired, and said very little."},
    {"ending.e1.104", "\"You won,\" the mechanic said, wiping her hands."},
    {"ending.e1.105", "\"I won six times,\" Zeraz answered."},
    {"ending.e1.106", "\"That is not the same as winning.\""},
    {"ending.e1.107", "The mechanic did not argue."},
    {"ending.e1.108", "She had seen the light in the north too."},
    {"ending.e1.201", "For a season the skies stayed clear."},
    {"ending.e1.202", "The marsh turned green again. The fields were mown."},
    {"ending.e1.203", "Zeraz mended the craft, part by part,"},
    {"ending.e1.204", "and every evening looked north."},
    {"ending.e1.205", "The light did not grow. It did not fade either."},
    {"ending.e1.206", "It waited, the way a held breath waits."},
    {"ending.e1.207", "\"Next time,\" Zeraz told the hangar wall. \"With a full tank.\""},
    {"ending.e1.301", "Some journeys end where they should."},
    {"ending.e1.302", "This one ended where the fuel did."},
    {"ending.e1.303", "It was still a long way from nothing."},
    {"ending.e1.304", "Six towers stood silent that had roared before,"},
    {"ending.e1.305", "and one pilot knew the way back."},
    {"ending.e1.401", "Zeraz came home."},
    {"ending.e1.402", "The seventh light still burns."},
    {"ending.e1.403", "Clear the skies without a continue"},
    {"ending.e1.404", "and keep three hundred in your purse"},
    {"ending.e1.405", "to follow it."},
    {"ending.e1.406", "- END -"},
    {"ending.e2.000", "The seventh light went out."},
    {"ending.e2.001", "For a moment there was nothing at all:"},
    {"ending.e2.002", "no wind, no engine, no sound of wings."},
    {"ending.e2.003", "Then the tower began to fall,"},
    {"ending.e2.004", "slowly, the way old things do,"},
    {"ending.e2.005", "stone by stone into the clouds."},
    {"ending.e2.006", "Zeraz pulled the craft away just in time."},
    {"ending.e2.007", "Behind, the dolls that had guarded the tower"},
    {"ending.e2.008", "stopped where they stood and did not move again."},
    {"ending.e2.009", "\"That is all of them,\" Zeraz said aloud."},
    {"ending.e2.010", "Nobody answered. That was the point."},
    {"ending.e2.101", "The way home took two days."},
    {"ending.e2.102", "The craft limped, and twice Zeraz came down"},
    {"ending.e2.103", "in a field to patch the wing with wire and cloth."},
    {"ending.e2.104", "In the first field a farmer brought bread."},
    {"ending.e2.105", "In the second a whole village came,"},
    {"ending.e2.106", "because the sky had changed colour"},
    {"ending.e2.107", "and they wanted to know why."},
    {"ending.e2.108", "\"It is only the sky,\" Zeraz said."},
    {"ending.e2.109", "\"It looked like this before.\""},
    {"ending.e2.110", "Nobody there was old enough to remember."},
    {"ending.e2.201", "At the landing strip the mechanic was waiting,"},
    {"ending.e2.202", "arms folded, exactly where Zeraz had left her."},
    {"ending.e2.203", "\"You are late,\" she said."},
    {"ending.e2.204", "\"There were seven of them.\""},
    {"ending.e2.205", "\"You said six.\""},
    {"ending.e2.301", "\"I counted wrong.\""},
    {"ending.e2.302", "She laughed then, for the first time in a year,"},
    {"ending.e2.303", "and the sound carried all the way down the strip."},
    {"ending.e2.304", "They pushed the craft into the hangar together."},
    {"ending.e2.305", "It would need a new wing, a new engine,"},
    {"ending.e2.306", "and, the mechanic said, a new pilot with more sense."},
    {"ending.e2.401", "Seasons turned."},
    {"ending.e2.402", "The marshes filled with frogs instead of flies."},
    {"ending.e2.403", "Birds came back to the cliffs and sang,"},
    {"ending.e2.404", "badly, as birds do, and nobody minded."},
    {"ending.e2.405", "The broken towers became hills,"},
    {"ending.e2.406", "and the hills grew grass,"},
    {"ending.e2.407", "and the grass grew sheep."},
    {"ending.e2.408", "Zeraz flew only for the post after that:"},
    {"ending.e2.409", "letters and parcels, and once a goat,"},
    {"ending.e2.410", "which is a story for another day."},
    {"ending.e2.501", "Sometimes, at dusk, Zeraz still looked north."},
    {"ending.e2.502", "There was no light there any more,"},
    {"ending.e2.503", "only the first stars in their ordinary places,"},
    {"ending.e2.504", "where they had always been meant to be."},
    {"ending.e2.505", "\"Good,\" Zeraz said to no one,"},
    {"ending.e2.506", "and went in for supper."},
    {"ending.e2.507", "The craft sat in the hangar, polished and patched,"},
    {"ending.e2.508", "its new wing a slightly different blue."},
    {"ending.e2.509", "The mechanic said that it gave it character."},
    {"ending.e2.510", "Zeraz said that it gave it a lean to the left."},
    {"ending.e2.512", "Both of them were right."},
    {"ending.e2.513", "- THE END -"},
    {"ending.e3.000", "The sixth guardian broke apart above the marsh."},
    {"ending.e3.001", "Daziv let the craft drift on the warm air"},
    {"ending.e3.002", "and counted what was left."},
    {"ending.e3.003", "Not enough fuel. Not enough shot."},
    {"ending.e3.004", "Not enough of anything, except stubbornness."},
    {"ending.e3.005", "\"The last tower can wait,\" Daziv decided."},
    {"ending.e3.006", "\"It has waited this long.\""},
    {"ending.e3.007", "The light in the north flickered,"},
    {"ending.e3.008", "as if it had heard, and did not agree."},
    {"ending.e3.009", "Daziv turned for home anyway."},
    {"ending.e3.101", "The workshop smelled of oil and burnt toast."},
    {"ending.e3.102", "Daziv's sister had kept it running all season,"},
    {"ending.e3.103", "mending radios for half the valley."},
    {"ending.e3.104", "\"Well?\" she asked."},
    {"ending.e3.105", "\"Six,\" said Daziv."},
    {"ending.e3.106", "\"Out of?\""},
    {"ending.e3.107", "Daziv did not answer, which was an answer."},
    {"ending.e3.201", "They spent the winter building."},
    {"ending.e3.202", "A bigger tank. A lighter frame."},
    {"ending.e3.203", "A seat that did not pinch."},
    {"ending.e3.204", "Every part was tested twice"},
    {"ending.e3.205", "and then once more, because Daziv"},
    {"ending.e3.206", "did not intend to turn back again."},
    {"ending.e3.207", "The valley brought scrap metal by the cartload."},
    {"ending.e3.208", "Nobody asked what it was for. Everybody knew."},
    {"ending.e3.301", "In spring the new craft stood in the yard,"},
    {"ending.e3.302", "ugly and enormous and ready."},
    {"ending.e3.303", "\"It will never fly,\" said the neighbours."},
    {"ending.e3.304", "\"It flew yesterday,\" said Daziv's sister."},
    {"ending.e3.305", "\"Only a little.\""},
    {"ending.e3.306", "\"A little is how everything starts.\""},
    {"ending.e3.307", "Daziv checked the straps, the gauges,"},
    {"ending.e3.308", "the bag of sandwiches, and the sky."},
    {"ending.e3.309", "The light in the north was still there."},
    {"ending.e3.401", "Daziv's journey is not over."},
    {"ending.e3.402", "Clear the skies without a continue,"},
    {"ending.e3.403", "with three hundred to spare, to see the seventh."},
    {"ending.e3.404", "- END -"},
    {"ending.e4.000", "The last tower shook,"},
    {"ending.e4.001", "and the light at its top went out like a candle."},
    {"ending.e4.002", "Daziv held the stick with both hands"},
    {"ending.e4.003", "while the air around the craft"},
    {"ending.e4.004", "turned from red to grey to plain blue."},
    {"ending.e4.005", "Below, the dolls of the tower"},
    {"ending.e4.006", "sat down, one after another,"},
    {"ending.e4.007", "as if a long day's work was finally done."},
    {"ending.e4.008", "\"Rest, then,\" Daziv told them."},
    {"ending.e4.009", "\"I am going to do the same.\""},
    {"ending.e4.010", "But first there was the long way home."},
    {"ending.e4.101", "Home was the valley, and the valley had a workshop,"},
    {"ending.e4.102", "and the workshop had a sister in it"},
    {"ending.e4.103", "who had not slept properly in a week."},
    {"ending.e4.104", "She heard the engine before she saw the craft."},
    {"ending.e4.105", "Everyone heard it. It was very loud."},
    {"ending.e4.106", "\"You broke it,\" she said, when Daziv landed."},
    {"ending.e4.107", "\"Only the left half.\""},
    {"ending.e4.108", "\"That is the half that flies.\""},
    {"ending.e4.109", "\"Both halves fly. One just flies less.\""},
    {"ending.e4.201", "She hugged Daziv anyway,"},
    {"ending.e4.202", "oil and soot and all,"},
    {"ending.e4.203", "and then made toast,"},
    {"ending.e4.204", "and burnt it,"},
    {"ending.e4.205", "and neither of them minded"},
    {"ending.e4.206", "in the least."},
    {"ending.e4.301", "The valley held a feast that lasted three days."},
    {"ending.e4.302", "There were speeches, most of them too long."},
    {"ending.e4.303", "There was music, most of it too loud."},
    {"ending.e4.304", "Daziv slept through the second day entirely"},
    {"ending.e4.305", "and was told afterwards"},
    {"ending.e4.306", "that it had been the best one."},
    {"ending.e4.307", "Daziv chose to believe this."},
    {"ending.e4.401", "When the feast was over, the workshop opened again."},
    {"ending.e4.402", "Radios, clocks, a tractor, a goat's bell."},
    {"ending.e4.403", "The big craft was taken apart,"},
    {"ending.e4.404", "and its pieces went into ploughs and pumps"},
    {"ending.e4.405", "and one very fine weather vane"},
    {"ending.e4.406", "that always pointed north, just in case."},
    {"ending.e4.408", "It never needed to."},
    {"ending.e4.409", "- THE END -"},

    {nullptr, nullptr},
};

} // namespace

// Finds the words for `key` by walking kWords from the top and comparing each key with strcmp. A
// hit returns SJ applied to that row's text, and a miss returns the empty string. `key` must be a
// NUL-terminated string, since it is read for every row compared. Each search costs up to one
// comparison per table row. It runs again on every frame for every scene row that has text,
// because RunStep calls DrawWords, and DrawWords calls this, each frame while the step is showing.
const char* StoryWords(const char* key) {
    // Checks r->key before comparing, so the closing row with a null key stops the loop and is
    // never passed to strcmp. The first row whose key matches wins, and nothing after it is
    // examined.
    for (const WordsRow* r = kWords; r->key; ++r)
        if (std::strcmp(r->key, key) == 0) return SJ(r->text);
    // A miss returns a string literal, which has static storage, so callers can keep the pointer.
    // The empty string also acts as "nothing to draw". For example, if a scene row named a key
    // with no entry here, DrawWords' loop would test *text, find it zero at once, and draw neither
    // a name nor any line. The step would then show only the portraits and the message window.
    return "";
}
